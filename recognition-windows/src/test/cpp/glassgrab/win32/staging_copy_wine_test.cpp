// The staging-texture copy on a real Direct3D 11 device (Wine's, over OpenGL on a virtual X display):
// a texture with a known pattern, wider than the content, copied, mapped and cropped to RGBA.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "glassgrab/errors.h"
#include "glassgrab/pixel_copy.h"
#include "staging_copy.h"
#include "wgc_platform.h"

namespace {

using winrt_lite::ComPtr;

// Runs the copier through a cropped copy, a repeat at the same size, a larger texture, content
// that doesn't fit, and release.
TEST(StagingCopy, ARealDeviceCopiesAPaddedTextureThatIsCroppedToRgba) {
    ComPtr<ID3D11Device> device = wgc::CreateD3DDevice();  // hardware, else WARP
    ASSERT_TRUE(device);
    // Builds a texture whose channels are computed from the pixel position, so a shifted row,
    // wrong crop or swapped channel changes the values read back.
    auto makeTexture = [&](UINT w, UINT h) {
        std::vector<uint8_t> bgra(size_t(w) * h * 4);
        for (UINT y = 0; y < h; ++y) {
            for (UINT x = 0; x < w; ++x) {
                uint8_t* p = bgra.data() + (size_t(y) * w + x) * 4;
                p[0] = uint8_t(x);        // B
                p[1] = uint8_t(y);        // G
                p[2] = uint8_t(x + y);    // R
                p[3] = uint8_t(200 + y);  // A
            }
        }
        D3D11_TEXTURE2D_DESC d{};
        d.Width = w;
        d.Height = h;
        d.MipLevels = 1;
        d.ArraySize = 1;
        d.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
        d.SampleDesc.Count = 1;
        d.Usage = D3D11_USAGE_DEFAULT;
        d.BindFlags = D3D11_BIND_SHADER_RESOURCE;
        // The initial data is packed, so its row pitch is exactly w * 4.
        D3D11_SUBRESOURCE_DATA init{bgra.data(), w * 4, 0};
        ComPtr<ID3D11Texture2D> t;
        // EXPECT is needed here because ASSERT returns without a value, which a lambda returning a
        // texture can't do.
        EXPECT_HRESULT_SUCCEEDED(device->CreateTexture2D(&d, &init, t.put()));
        return t;
    };
    wgc::StagingCopier copier;
    ComPtr<ID3D11Texture2D> texture = makeTexture(50, 12);
    // Smaller than the 50 x 12 texture both ways, so columns and rows are cropped.
    const int32_t w = 37, h = 9;
    std::vector<uint8_t> out(size_t(w) * 4 * h);
    {
        // The mapping lasts until the end of this block, so the pixels have to be copied out
        // inside it.
        auto mapped = copier.map(texture.get(), w, h);
        // At least 200 bytes, the row of the whole texture and not the 148 of the content.
        EXPECT_GE(mapped.rowPitch(), 50u * 4);
        glassgrab::CopyBgraToRgba(mapped.data(), mapped.rowPitch(), w, h, out.data());
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* q = out.data() + (size_t(y) * w + x) * 4;
            // Pixel (36, 8), for example, must read 44, 8, 36, 208.
            ASSERT_EQ(uint8_t(x + y), q[0]) << x << "," << y;
            ASSERT_EQ(uint8_t(y), q[1]);
            ASSERT_EQ(uint8_t(x), q[2]);
            ASSERT_EQ(uint8_t(200 + y), q[3]);
        }
    }
    // A bare pointer kept only for comparing identity; it owns nothing.
    ID3D11Texture2D* staging = copier.stagingTexture();
    { auto again = copier.map(texture.get(), w, h); }
    EXPECT_EQ(staging, copier.stagingTexture());  // same size and format: reused
    ComPtr<ID3D11Texture2D> larger = makeTexture(64, 16);
    { auto other = copier.map(larger.get(), 60, 16); }
    EXPECT_NE(nullptr, copier.stagingTexture());
    try {
        // The height fits exactly, so the one column beyond the texture's 50 is what causes the
        // error.
        copier.map(texture.get(), 51, 12);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(glassgrab::kSurfaceSmaller, e.what());
    }
    copier.release();
    EXPECT_EQ(nullptr, copier.stagingTexture());
}

}  // namespace
