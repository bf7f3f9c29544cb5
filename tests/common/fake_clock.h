#pragma once

#include <algorithm>
#include <vector>

#include "runner/host_clock.h"

// The host's clock for tests: time moves only when the code under test
// sleeps or the test advances it, so no test waits for real time. Each
// sleep's target is kept, from the start.
class FakeClock : public HostClock {
public:
    time_point now() override { return fNow; }
    void sleep_until(time_point deadline) override
    {
        sleeps.push_back(since_start(deadline));
        fNow = std::max(fNow, deadline);
    }
    void advance(duration d) { fNow += d; }
    duration since_start(time_point t) const { return t - start; }

    const time_point start { std::chrono::seconds(7) };
    std::vector<duration> sleeps;

private:
    time_point fNow = start;
};
