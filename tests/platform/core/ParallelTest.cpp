// The side-by-side work counts the cores the process may use, not the machine's.

#include "platform/core/Parallel.h"

#include <gtest/gtest.h>

#include <thread>

#include <sched.h>

namespace {

// Holds the calling thread (and so the process's new threads) to the first core it may use, and
// gives it back its cores at the end.
class OneCore {
public:
    OneCore()
    {
        CPU_ZERO(&m_saved);
        m_held = sched_getaffinity(0, sizeof m_saved, &m_saved) == 0;
        if (!m_held)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &m_saved)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        m_held = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~OneCore()
    {
        if (m_held)
            sched_setaffinity(0, sizeof m_saved, &m_saved);
    }
    bool held() const { return m_held; }

private:
    cpu_set_t m_saved;
    bool m_held = false;
};

TEST(ParallelTaskCount, FollowsTheAffinityMask)
{
    {
        OneCore one;
        if (!one.held())
            GTEST_SKIP() << "the affinity mask cannot be set here";
        EXPECT_EQ(platform::usableCoreCount(), 1);
        EXPECT_EQ(platform::parallelTaskCount(8), 1);
    }
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    EXPECT_EQ(platform::usableCoreCount(), CPU_COUNT(&allowed));
    EXPECT_EQ(platform::parallelTaskCount(2), std::min(2, CPU_COUNT(&allowed)));
    EXPECT_GE(platform::parallelTaskCount(0), 1);
}

} // namespace
