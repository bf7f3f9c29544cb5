#pragma once

// The kernels' instruction sets as test parameters: one case for each that
// this build has kernels for, run with the kernels of that set alone, and
// skipped where the processor lacks it.
#include <hwy/highway.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

inline std::vector<int64_t> built_kernel_targets()
{
    std::vector<int64_t> targets;
    for (int64_t left = HWY_TARGETS; left != 0; left &= left - 1)
        targets.push_back(left & -left);
    return targets;
}

inline std::string kernel_target_name(const testing::TestParamInfo<int64_t>& info)
{
    return hwy::TargetName(info.param);
}

class KernelTarget : public testing::TestWithParam<int64_t> {
protected:
    void SetUp() override
    {
        if ((hwy::SupportedTargets() & GetParam()) == 0)
            GTEST_SKIP() << "this processor has no " << hwy::TargetName(GetParam());
        hwy::SetSupportedTargetsForTest(GetParam());
        hwy::GetChosenTarget().Update(hwy::SupportedTargets());
    }
    void TearDown() override
    {
        hwy::SetSupportedTargetsForTest(0);
        hwy::GetChosenTarget().Update(hwy::SupportedTargets());
    }
};

#define INSTANTIATE_KERNEL_TARGETS(suite)                                                                              \
    INSTANTIATE_TEST_SUITE_P(, suite, testing::ValuesIn(built_kernel_targets()), kernel_target_name)
