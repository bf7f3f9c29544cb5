#pragma once

#include <chrono>

// The host's time: what the pacer reads and sleeps on. Tests put a clock of
// their own in its place.
class HostClock {
public:
    using duration = std::chrono::microseconds;
    using time_point = std::chrono::time_point<std::chrono::steady_clock, duration>;

    virtual ~HostClock() = default;
    virtual time_point now() = 0;
    // Returns at `deadline` or later; at once when it has passed.
    virtual void sleep_until(time_point deadline) = 0;
};

// The machine's monotonic clock.
class SteadyClock : public HostClock {
public:
    time_point now() override;
    void sleep_until(time_point deadline) override;
};
