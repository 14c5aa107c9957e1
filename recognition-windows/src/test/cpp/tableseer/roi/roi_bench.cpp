// Card ROI detection benchmarks: the whole detector on regions from 320 x 240 to 1920 x 1080 (no glyph colour,
// a few glyphs, 64 and more passing blobs), and our bounded template search beside OpenCV's matchTemplate
// (TM_CCOEFF_NORMED on the binary mask) over the same candidate squares and templates. Before timing, the two
// are checked against each other: scores within 1e-4 wherever both are defined, and the same accepted
// placements outside a band of +-1e-4 around the threshold. Each detector run also counts the minor page faults
// of its steady-state calls (getrusage around every call after a first one); after the run the times and
// ratios are printed against their aims.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tableseer/roi/detect.h"
#include "tableseer/roi/match.h"

namespace {

using namespace tableseer;

constexpr int32_t kGlyph = static_cast<int32_t>(0xFF643C28u);
constexpr int32_t kBackground = static_cast<int32_t>(0xFF101418u);

enum Scene { kNoGlyphColour, kFewGlyphs, kManyBlobs };

void drawTemplate(std::vector<int32_t>& px, int w, int h, const RawGlyphTemplate& t, int x, int y, std::mt19937& rng) {
    for (int j = 0; j < t.height; ++j)
        for (int i = 0; i < t.width; ++i) {
            const int X = x + i, Y = y + j;
            // A slightly ragged rendering: the threshold wanders, as anti-aliasing and compression would make it.
            if (X < w && Y < h && t.values[size_t(j) * t.width + i] > 0.35f + 0.3f * float(rng() % 100) / 100.0f)
                px[size_t(Y) * w + X] = kGlyph;
        }
}

std::vector<int32_t> makeScene(Scene scene, int w, int h) {
    std::mt19937 rng(2024);
    std::vector<int32_t> px(size_t(w) * h);
    for (auto& p : px) p = kBackground + int32_t(rng() % 16);  // noisy dark ground, never glyph colour
    const auto& table = builtinGlyphTemplates();
    if (scene == kFewGlyphs) {
        for (int g = 0; g < 5; ++g) {
            const RawGlyphTemplate& t = table[size_t(g * 3 + 1) % table.size()];
            drawTemplate(px, w, h, t, int(rng() % unsigned(w - t.width)), int(rng() % unsigned(h - t.height)), rng);
        }
    } else if (scene == kManyBlobs) {
        // Blobs of glyph colour on a grid of 40 x 30 cells, each passing the candidate filter (18 rows of every
        // other column of 14: 20 x 16 after dilation); 64 of them already at 320 x 240.
        for (int by = 0; by + 30 <= h; by += 30)
            for (int bx = 0; bx + 40 <= w; bx += 40)
                for (int y = 6; y < 24; ++y)
                    for (int x = 12; x < 26; x += 2) px[size_t(by + y) * w + bx + x] = kGlyph;
    }
    return px;
}

// ---- the whole detector ------------------------------------------------------------------------------------

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

void BM_DetectRois(benchmark::State& state) {
    const auto scene = static_cast<Scene>(state.range(0));
    const int w = int(state.range(1)), h = int(state.range(2));
    const auto px = makeScene(scene, w, h);
    RoiDetectionStats last;
    benchmark::DoNotOptimize(detectDragonRois(px.data(), w, h, nullptr));  // the first call sets up its storage
    long faults = 0;
    for (auto _ : state) {
        RoiDetectionStats stats;
        const long before = minorFaults();
        benchmark::DoNotOptimize(detectDragonRois(px.data(), w, h, &stats));
        faults += minorFaults() - before;
        last = stats;
    }
    state.counters["candidates"] = last.candidates;
    state.counters["windows"] = last.windowsEvaluated;
    state.counters["boxes"] = last.matchesKept;
    state.counters["faults_per_call"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
    state.SetLabel(scene == kNoGlyphColour ? "no glyph colour" : scene == kFewGlyphs ? "few glyphs" : "many blobs");
}

void detectArgs(benchmark::internal::Benchmark* b) {
    const int sizes[][2] = {{320, 240}, {640, 480}, {1280, 720}, {1920, 1080}};
    for (int scene : {kNoGlyphColour, kFewGlyphs, kManyBlobs})
        for (auto& s : sizes) b->Args({scene, s[0], s[1]});
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_DetectRois)->Apply(detectArgs);

// ---- matching beside OpenCV --------------------------------------------------------------------------------

struct Work {
    const GlyphTemplate* t;
    MaskComponent candidate;
    int x0, y0, x1, y1;  // placements of the search square, inclusive
};

struct MatchSet {
    ColorMask mask;
    cv::Mat maskF;  // the mask as 0/1 floats for OpenCV
    std::vector<Work> work;
    std::vector<cv::Mat> templ;  // per work item, wrapping the template's values
};

MatchSet& matchSet() {
    static MatchSet set = [] {
        MatchSet s;
        const int w = 1280, h = 720;
        std::vector<int32_t> px = makeScene(kFewGlyphs, w, h);
        std::mt19937 rng(99);
        const auto& table = builtinGlyphTemplates();
        for (int g = 0; g < 10; ++g) {  // more glyphs, of every size band
            const RawGlyphTemplate& t = table[size_t(g) % table.size()];
            drawTemplate(px, w, h, t, int(rng() % unsigned(w - t.width)), int(rng() % unsigned(h - t.height)), rng);
        }
        buildColorMask(px.data(), w, h, s.mask);
        cv::Mat m8(h, w, CV_8U, s.mask.mask.data());
        m8.convertTo(s.maskF, CV_32F);
        for (const MaskComponent& c : selectRoiCandidates(findMaskComponents(s.mask.mask.data(), w, h))) {
            const int cw = c.bounds.right - c.bounds.left, ch = c.bounds.bottom - c.bounds.top;
            const int cx = c.bounds.left + cw / 2, cy = c.bounds.top + ch / 2;
            for (const GlyphTemplate* t : selectTemplatesForHeight(ch)) {
                const int mg = searchMargin(*t);
                Work wk{t,
                        c,
                        std::max(0, cx - t->width / 2 - mg),
                        std::max(0, cy - t->height / 2 - mg),
                        std::min(cx - t->width / 2 + mg, w - t->width),
                        std::min(cy - t->height / 2 + mg, h - t->height)};
                if (wk.x0 > wk.x1 || wk.y0 > wk.y1) continue;
                s.work.push_back(wk);
                s.templ.emplace_back(t->height, t->width, CV_32F, const_cast<float*>(t->values.data()));
            }
        }
        return s;
    }();
    return set;
}

cv::Mat openCvScores(const MatchSet& s, size_t i) {
    const Work& wk = s.work[i];
    const cv::Rect area(wk.x0, wk.y0, wk.x1 - wk.x0 + wk.t->width, wk.y1 - wk.y0 + wk.t->height);
    cv::Mat out;
    cv::matchTemplate(s.maskF(area), s.templ[i], out, cv::TM_CCOEFF_NORMED);
    return out;
}

// One pass of both over every work item; false when they disagree.
bool agree() {
    MatchSet& s = matchSet();
    size_t compared = 0, accepted = 0, scoreMismatch = 0, setMismatch = 0;
    double worst = 0;
    for (size_t i = 0; i < s.work.size(); ++i) {
        const Work& wk = s.work[i];
        const cv::Mat cvs = openCvScores(s, i);
        for (int y = wk.y0; y <= wk.y1; ++y) {
            for (int x = wk.x0; x <= wk.x1; ++x) {
                const double theirs = cvs.at<float>(y - wk.y0, x - wk.x0);
                const int64_t k = s.mask.boxSum(x, y, wk.t->width, wk.t->height);
                if (k == 0 || k == int64_t(wk.t->width) * wk.t->height) continue;  // undefined for ours
                const PlacementScore ours = scorePlacement(s.mask, *wk.t, x, y);
                const bool exact = ours.evaluated && !ours.screened;
                const bool oursAccepted = exact && ours.score + kRoiAcceptSlack >= kRoiScoreThreshold;
                if (exact) {
                    ++compared;
                    worst = std::max(worst, std::fabs(ours.score - theirs));
                    scoreMismatch += std::fabs(ours.score - theirs) > 1e-4;
                } else if (ours.screened) {
                    scoreMismatch += ours.score < theirs - 1e-4;  // the screen's figure is an upper bound
                }
                accepted += oursAccepted;
                if (std::fabs(theirs - kRoiScoreThreshold) > 1e-4) {
                    setMismatch += oursAccepted != (theirs >= kRoiScoreThreshold);
                }
            }
        }
    }
    std::printf(
        "agreement: %zu work items, %zu scores compared (largest difference %.2g), %zu accepted; "
        "score mismatches %zu, accepted-set mismatches %zu\n",
        s.work.size(), compared, worst, accepted, scoreMismatch, setMismatch);
    return scoreMismatch == 0 && setMismatch == 0 && accepted > 0;
}

void BM_MatchOurs(benchmark::State& state) {
    MatchSet& s = matchSet();
    for (auto _ : state) {
        std::vector<RoiMatch> matches;
        int32_t evaluated = 0;
        for (const Work& wk : s.work) searchCandidate(s.mask, wk.candidate, {wk.t}, matches, evaluated);
        benchmark::DoNotOptimize(matches.data());
        state.counters["placements"] = evaluated;
    }
    state.counters["items"] = double(s.work.size());
}
BENCHMARK(BM_MatchOurs)->Unit(benchmark::kMillisecond);

void BM_MatchOpenCv(benchmark::State& state) {
    MatchSet& s = matchSet();
    for (auto _ : state) {
        std::vector<RoiMatch> matches;
        for (size_t i = 0; i < s.work.size(); ++i) {
            const cv::Mat cvs = openCvScores(s, i);
            const Work& wk = s.work[i];
            for (int y = 0; y < cvs.rows; ++y)
                for (int x = 0; x < cvs.cols; ++x)
                    if (cvs.at<float>(y, x) >= kRoiScoreThreshold)
                        matches.push_back(
                            RoiMatch{PixelRect{wk.x0 + x, wk.y0 + y, wk.x0 + x + wk.t->width, wk.y0 + y + wk.t->height},
                                     cvs.at<float>(y, x)});
        }
        benchmark::DoNotOptimize(matches.data());
    }
    state.counters["items"] = double(s.work.size());
    state.SetLabel(state.range(0) == 1 ? "OpenCV, 1 thread" : "OpenCV, default threads");
}
BENCHMARK(BM_MatchOpenCv)->Arg(1)->Unit(benchmark::kMillisecond)->Setup([](const benchmark::State&) {
    cv::setNumThreads(1);
});
BENCHMARK(BM_MatchOpenCv)->Arg(0)->Unit(benchmark::kMillisecond)->Setup([](const benchmark::State&) {
    cv::setNumThreads(-1);
});

}  // namespace

// Console output as usual; the times and fault counts kept under their names for the closing lines.
class AimReporter : public benchmark::ConsoleReporter {
public:
    AimReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            ms_[name] = run.GetAdjustedRealTime();  // every benchmark here reports milliseconds
            const auto faults = run.counters.find("faults_per_call");
            if (faults != run.counters.end()) faults_[name] = faults->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printAims() const {
        std::printf("\naims:\n");
        detection("few glyphs", "BM_DetectRois/1/1920/1080", 2.0);
        detection("many blobs", "BM_DetectRois/2/1920/1080", 3.0);
        for (const auto& [name, faults] : faults_) {
            std::printf("  page faults per steady-state call %-28s %6.2f  (aim 0)\n", name.c_str(), faults);
        }
        const auto ours = ms_.find("BM_MatchOurs");
        const auto theirs = ms_.find("BM_MatchOpenCv/1");
        if (ours != ms_.end() && theirs != ms_.end() && ours->second > 0) {
            std::printf("  matching, OpenCV on one thread / ours:          %6.2f  (aim >= 4)\n",
                        theirs->second / ours->second);
        }
    }

private:
    void detection(const char* what, const char* name, double aimMs) const {
        const auto t = ms_.find(name);
        if (t == ms_.end()) return;
        std::printf("  detection 1920 x 1080, %-10s %8.3f ms  (aim <= %.0f ms): %5.2f of the aim\n", what, t->second,
                    aimMs, t->second / aimMs);
    }

    std::map<std::string, double> ms_;
    std::map<std::string, double> faults_;
};

int main(int argc, char** argv) {
    if (!agree()) {
        std::fprintf(stderr, "our search and OpenCV disagree\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    AimReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printAims();
    benchmark::Shutdown();
    return 0;
}
