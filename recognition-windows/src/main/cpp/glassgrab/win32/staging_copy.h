// The CPU-readable copy of a frame texture: the device and immediate context taken from the first frame,
// a staging texture rebuilt only when the frame's size or format changes, and the mapped image.
#pragma once

#include <windows.h>
#include <d3d11.h>

#include <cstddef>
#include <cstdint>

#include "winrt/runtime.h"

namespace wgc {

class StagingCopier {
public:
    // The mapped staging texture; unmapped by unmap() or at the latest by the destructor.
    class Mapped {
    public:
        Mapped(winrt_lite::ComPtr<ID3D11DeviceContext> context, winrt_lite::ComPtr<ID3D11Texture2D> texture,
               D3D11_MAPPED_SUBRESOURCE image)
            : context_(std::move(context)), texture_(std::move(texture)), image_(image) {}
        Mapped(Mapped&& other) noexcept
            : context_(std::move(other.context_)),
              texture_(std::move(other.texture_)),
              image_(other.image_),
              mapped_(std::exchange(other.mapped_, false)) {}
        Mapped(const Mapped&) = delete;
        ~Mapped() { unmap(); }
        const uint8_t* data() const { return static_cast<const uint8_t*>(image_.pData); }
        size_t rowPitch() const { return image_.RowPitch; }
        void unmap() {
            if (std::exchange(mapped_, false)) context_->Unmap(texture_.get(), 0);
        }

    private:
        winrt_lite::ComPtr<ID3D11DeviceContext> context_;
        winrt_lite::ComPtr<ID3D11Texture2D> texture_;
        D3D11_MAPPED_SUBRESOURCE image_;
        bool mapped_ = true;
    };

    // Copies the whole texture into the staging texture and maps it for reading. Raises the
    // "surface is smaller than its content" error when the texture cannot hold width x height.
    Mapped map(ID3D11Texture2D* texture, int32_t width, int32_t height);

    // Releases the staging texture, the context and the device, in that order.
    void release();

    ID3D11Texture2D* stagingTexture() const { return staging_.get(); }

private:
    winrt_lite::ComPtr<ID3D11Device> device_;
    winrt_lite::ComPtr<ID3D11DeviceContext> context_;
    winrt_lite::ComPtr<ID3D11Texture2D> staging_;
    UINT stagingWidth_ = 0;
    UINT stagingHeight_ = 0;
    DXGI_FORMAT stagingFormat_ = DXGI_FORMAT_UNKNOWN;
};

}  // namespace wgc
