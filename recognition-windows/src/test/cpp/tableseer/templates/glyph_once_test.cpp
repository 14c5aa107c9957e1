// The first calls of a process: a build that throws leaves each table unbuilt and the next call builds it
// again; then threads that ask together get one table, built once. Its own program, so that nothing earlier in
// the process has built the tables.
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>
#include <vector>

#include "tableseer/failure_points.h"
#include "tableseer/roi/prepared_templates.h"
#include "tableseer/templates/glyph_templates.h"

namespace tableseer {
namespace {

template <class Call>
std::vector<const void*> callTogether(int threads, Call call) {
    std::atomic<bool> go{false};
    std::vector<const void*> seen(static_cast<size_t>(threads));
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i) {
        pool.emplace_back([&, i] {
            while (!go.load()) {
                std::this_thread::yield();
            }
            seen[static_cast<size_t>(i)] = call();
        });
    }
    go.store(true);
    for (auto& t : pool) t.join();
    return seen;
}

TEST(GlyphTablesOnce, RetryAfterAThrowingBuildThenOneBuildForConcurrentCallers) {
    ASSERT_EQ(failurePointPasses("templates.entry"), 0) << "the table was built before the test";
    armFailurePoint("templates.entry", 3);
    EXPECT_THROW(builtinGlyphTemplates(), std::bad_alloc);
    EXPECT_EQ(failurePointPasses("templates.entry"), 3);

    const auto raw = callTogether(8, [] { return static_cast<const void*>(&builtinGlyphTemplates()); });
    for (const void* p : raw) EXPECT_EQ(p, raw[0]);
    EXPECT_EQ(failurePointPasses("templates.entry"), 3 + 15);  // built once, completely
    EXPECT_EQ(builtinGlyphTemplates().size(), 15u);

    armFailurePoint("roi.prepare", 2);
    EXPECT_THROW(preparedGlyphTemplates(), std::bad_alloc);
    const auto prepared = callTogether(8, [] { return static_cast<const void*>(&preparedGlyphTemplates()); });
    for (const void* p : prepared) EXPECT_EQ(p, prepared[0]);
    EXPECT_EQ(failurePointPasses("roi.prepare"), 2 + 15);
    EXPECT_EQ(preparedGlyphTemplates().size(), 15u);
    EXPECT_EQ(failurePointPasses("templates.entry"), 3 + 15);
}

}  // namespace
}  // namespace tableseer
