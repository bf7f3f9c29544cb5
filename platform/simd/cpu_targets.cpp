// The two functions of Highway's runtime that its dynamic dispatch calls:
// which instruction sets this processor has, and the one chosen. Debian's
// shared libhwy times its timer as it loads, 4 ms of every start of the
// program; the kernels need nothing else of it. Each object that dispatches
// links its own hidden copy, which no other object can import.
#include <hwy/highway.h>
#include <hwy/targets.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#if HWY_ARCH_X86
#include <cpuid.h>
#elif HWY_ARCH_ARM_A64
#include <sys/auxv.h>
#endif

namespace hwy {

namespace {

// Zero: SupportedTargets() tells what the processor has.
std::atomic<int64_t> targets_for_test { 0 };

#if HWY_ARCH_X86
constexpr unsigned bit(int n) { return 1u << n; }

// The features Highway's targets compile their code for, as CPUID reports
// them, and the vector state the system saves.
int64_t processor_targets()
{
    unsigned a, b, c, d;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0)
        return 0;
    const unsigned sse4_c = bit(0) | bit(1) | bit(9) | bit(19) | bit(20) | bit(25); // SSE3 PCLMUL SSSE3 4.1 4.2 AES
    const unsigned sse4_d = bit(25) | bit(26);                                      // SSE SSE2
    const bool sse4 = (c & sse4_c) == sse4_c && (d & sse4_d) == sse4_d;
    const unsigned avx_c = bit(12) | bit(27) | bit(28) | bit(29); // FMA OSXSAVE AVX F16C
    bool avx2 = sse4 && (c & avx_c) == avx_c;
    if (avx2) {
        unsigned eax, edx;
        __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
        avx2 = (eax & 6) == 6; // the XMM and YMM registers kept on a switch
    }
    unsigned b7 = 0;
    if (avx2 && __get_cpuid_count(7, 0, &a, &b7, &c, &d) != 0) {
        const unsigned avx2_b = bit(3) | bit(5) | bit(8); // BMI1 AVX2 BMI2
        avx2 = (b7 & avx2_b) == avx2_b;
    } else {
        avx2 = false;
    }
    if (avx2 && __get_cpuid(0x80000001, &a, &b, &c, &d) != 0)
        avx2 = (c & bit(5)) != 0; // LZCNT
    else
        avx2 = false;
    return (sse4 ? HWY_SSSE3 | HWY_SSE4 : 0) | (avx2 ? HWY_AVX2 : 0);
}
#elif HWY_ARCH_ARM_A64
// Highway's NEON code is built for the AES and polynomial instructions too.
int64_t processor_targets() { return (getauxval(AT_HWCAP) & HWCAP_AES) != 0 ? HWY_NEON : 0; }
#else
int64_t processor_targets() { return 0; }
#endif

} // namespace

int64_t SupportedTargets()
{
    const int64_t forced = targets_for_test.load();
    if (forced != 0)
        return forced;
    static const int64_t found = processor_targets() | HWY_STATIC_TARGET | HWY_EMU128 | HWY_SCALAR;
    return found;
}

void SetSupportedTargetsForTest(int64_t targets) { targets_for_test = targets; }

ChosenTarget& GetChosenTarget()
{
    static ChosenTarget chosen;
    return chosen;
}

void Abort(const char* file, int line, const char* format, ...)
{
    char message[800];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    std::fprintf(stderr, "Abort at %s:%d: %s\n", file, line, message);
    std::abort();
}

} // namespace hwy
