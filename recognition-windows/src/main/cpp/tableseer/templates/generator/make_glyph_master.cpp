// Offline generator of the 48 x 60 master card glyph (not part of the build). It renders the dragon glyph
// U+9F99 from a brush-style Kaiti font with FreeType, fits its ink into the master's margins, softens the
// edges, checks what the template table promises of the master and of its resamplings, and writes the values
// as C++ initialiser text. See README.md beside this file for the font, its licence and the command line.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../resample.h"

namespace {

constexpr int kW = 48;
constexpr int kH = 60;
// Ink box of the master (inclusive): the blur below spreads ink by one pixel, so the glyph is fitted one
// pixel inside it on every side.
constexpr int kInkLeft = 3, kInkRight = 43, kInkTop = 4, kInkBottom = 55;
constexpr int kSuper = 16;  // samples per master pixel and axis when measuring coverage
constexpr unsigned long kDragon = 0x9F99;
constexpr double kEmbolden = 0.045;  // outline thickening, as a fraction of the rendering size

struct Bitmap {
    int width = 0, rows = 0;
    std::vector<unsigned char> pixels;
    unsigned char at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= rows) return 0;
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "make_glyph_master: %s\n", what.c_str());
    std::exit(1);
}

Bitmap renderGlyph(const char* fontPath, int faceIndex, int pixelSize, double emboldenFraction) {
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib)) fail("FreeType did not start");
    if (FT_New_Face(lib, fontPath, faceIndex, &face)) fail(std::string("cannot open font ") + fontPath);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize))) fail("cannot set the pixel size");
    const FT_UInt index = FT_Get_Char_Index(face, kDragon);
    if (index == 0) fail("the font has no U+9F99");
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL)) fail("cannot load U+9F99");
    // The font's strokes are thinner than the card's brush glyph: thicken the outline before rendering.
    if (FT_Outline_Embolden(&face->glyph->outline, static_cast<FT_Pos>(pixelSize * 64 * emboldenFraction)))
        fail("cannot thicken the outline");
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL)) fail("cannot render U+9F99");
    const FT_Bitmap& bm = face->glyph->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) fail("expected an 8-bit grey bitmap");
    Bitmap out;
    out.width = static_cast<int>(bm.width);
    out.rows = static_cast<int>(bm.rows);
    out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.rows));
    for (int y = 0; y < out.rows; ++y) {
        for (int x = 0; x < out.width; ++x) {
            out.pixels[static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)] =
                bm.buffer[y * bm.pitch + x];
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return out;
}

std::vector<double> fitToMaster(const Bitmap& bm) {
    int x0 = bm.width, y0 = bm.rows, x1 = -1, y1 = -1;
    for (int y = 0; y < bm.rows; ++y) {
        for (int x = 0; x < bm.width; ++x) {
            if (bm.at(x, y) > 0) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0) fail("the rendered glyph is empty");
    const double boxW = kInkRight - kInkLeft - 1;  // one pixel inside the ink box on each side
    const double boxH = kInkBottom - kInkTop - 1;
    const double inkW = x1 - x0 + 1, inkH = y1 - y0 + 1;
    // The glyph is stretched to fill the ink box on both axes (master pixels per bitmap pixel).
    const double kx = boxW / inkW, ky = boxH / inkH;
    const double offX = kInkLeft + 1, offY = kInkTop + 1;
    std::vector<double> master(kW * kH, 0.0);
    for (int Y = 0; Y < kH; ++Y) {
        for (int X = 0; X < kW; ++X) {
            double sum = 0;
            for (int sy = 0; sy < kSuper; ++sy) {
                for (int sx = 0; sx < kSuper; ++sx) {
                    const double mx = X + (sx + 0.5) / kSuper, my = Y + (sy + 0.5) / kSuper;
                    const int bx = x0 + static_cast<int>(std::floor((mx - offX) / kx));
                    const int by = y0 + static_cast<int>(std::floor((my - offY) / ky));
                    sum += bm.at(bx, by) / 255.0;
                }
            }
            master[Y * kW + X] = sum / (kSuper * kSuper);
        }
    }
    return master;
}

// A [1 2 1] / 4 blur along both axes: stroke edges then rise over two to three pixels.
std::vector<double> soften(const std::vector<double>& in) {
    auto at = [&](const std::vector<double>& v, int x, int y) {
        return (x < 0 || y < 0 || x >= kW || y >= kH) ? 0.0 : v[y * kW + x];
    };
    std::vector<double> tmp(in.size()), out(in.size());
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) tmp[y * kW + x] = (at(in, x - 1, y) + 2 * at(in, x, y) + at(in, x + 1, y)) / 4;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) out[y * kW + x] = (at(tmp, x, y - 1) + 2 * at(tmp, x, y) + at(tmp, x, y + 1)) / 4;
    // Anti-aliasing crumbs below half a grey level become background, and the same near full ink.
    for (double& v : out) v = v < 0.5 / 255 ? 0.0 : (v > 1 - 0.5 / 255 ? 1.0 : v);
    return out;
}

double meanOf(const std::vector<float>& v) {
    double s = 0;
    for (float f : v) s += f;
    return s / static_cast<double>(v.size());
}

void check(const std::vector<float>& m) {
    int zeros = 0, ones = 0, half = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const float v = m[y * kW + x];
            if (!(v >= 0.0f && v <= 1.0f)) fail("a value lies outside 0..1");
            const bool inside = x >= kInkLeft && x <= kInkRight && y >= kInkTop && y <= kInkBottom;
            if (!inside && v != 0.0f) fail("ink outside the margins");
            zeros += v == 0.0f, ones += v == 1.0f, half += v > 0.5f;
            // Soft edges: background never touches full stroke along a row or a column.
            if (x + 1 < kW && ((v == 0.0f && m[y * kW + x + 1] == 1.0f) || (v == 1.0f && m[y * kW + x + 1] == 0.0f)))
                fail("a hard edge along a row");
            if (y + 1 < kH &&
                ((v == 0.0f && m[(y + 1) * kW + x] == 1.0f) || (v == 1.0f && m[(y + 1) * kW + x] == 0.0f)))
                fail("a hard edge along a column");
        }
    }
    if (ones == 0 || zeros == 0) fail("the master needs both background and full strokes");
    const double mean = meanOf(m);
    if (mean < 0.15 || mean > 0.4) fail("implausible ink mean");
    std::fprintf(stderr, "master: zeros %d, ones %d, above 0.5 %d, mean %.7f\n", zeros, ones, half, mean);

    // Every table size: reductions keep the mean, enlargements stay within 2e-4 of it.
    const int heights[] = {24, 28, 32, 36, 40, 44, 48, 52, 56, 60, 64, 72, 80, 88, 96};
    for (int h : heights) {
        const int w = static_cast<int>(std::lround(0.8 * h));
        std::vector<float> out(static_cast<size_t>(w * h));
        if (h <= kH) {
            tableseer::glyph::reduceArea(m.data(), kW, kH, w, h, out.data());
        } else {
            tableseer::glyph::enlargeBilinear(m.data(), kW, kH, w, h, out.data());
        }
        const double d = std::fabs(meanOf(out) - mean);
        std::fprintf(stderr, "  %2d x %2d mean %.7f (diff %.2g)\n", w, h, meanOf(out), d);
        if (d > (h <= kH ? 1e-6 : 2e-4)) fail("a resampled size drifts from the master's mean");
    }
}

void preview(const std::vector<float>& m) {
    const char* shades = " .:-=+*#%@";
    for (int y = 0; y < kH; ++y) {
        std::string line;
        for (int x = 0; x < kW; ++x) line += shades[std::min(9, static_cast<int>(m[y * kW + x] * 9.999f))];
        std::fprintf(stderr, "|%s|\n", line.c_str());
    }
}

void write(const std::vector<float>& m, const char* path, const char* fontPath) {
    FILE* f = std::fopen(path, "w");
    if (!f) fail(std::string("cannot write ") + path);
    std::fprintf(f,
                 "// Generated by templates/generator/make_glyph_master.cpp from the font \"AR PL UKai\" (%s,\n"
                 "// Debian package fonts-arphic-ukai, Arphic Public License), glyph U+9F99. Do not edit by hand.\n"
                 "// 48 x 60 grey levels, row-major from the top-left; 0 is background, 1 full stroke.\n",
                 fontPath);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const float v = m[y * kW + x];
            if (v == 0.0f) {
                std::fputs("0,", f);
            } else if (v == 1.0f) {
                std::fputs("1,", f);
            } else {
                std::fprintf(f, "%.9gf,", static_cast<double>(v));  // nine digits round-trip a float exactly
            }
        }
        std::fputc('\n', f);
    }
    std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: make_glyph_master FONT OUTPUT [FACE_INDEX]\n");
        return 2;
    }
    const int faceIndex = argc == 4 ? std::atoi(argv[3]) : 0;
    const Bitmap bm = renderGlyph(argv[1], faceIndex, 1024, kEmbolden);
    const std::vector<double> soft = soften(fitToMaster(bm));
    const std::vector<float> master(soft.begin(), soft.end());
    preview(master);
    check(master);
    write(master, argv[2], argv[1]);
    return 0;
}
