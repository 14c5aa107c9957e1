/*
 * Copies a frame texture into a staging texture that the CPU can read and returns the mapped
 * pixels. map() checks the size, takes the device and context from the texture, reuses or rebuilds
 * the staging texture, then copies and maps. These objects are kept between calls until release().
 */
#include "staging_copy.h"

#include <stdexcept>

#include "glassgrab/errors.h"

namespace wgc {

using winrt_lite::check;
using winrt_lite::ComPtr;

StagingCopier::Mapped StagingCopier::map(ID3D11Texture2D* texture, int32_t width, int32_t height) {
    D3D11_TEXTURE2D_DESC desc{};
    texture->GetDesc(&desc);
    if (desc.Width < static_cast<UINT>(width) || desc.Height < static_cast<UINT>(height)) {
        throw std::runtime_error(glassgrab::kSurfaceSmaller);
    }
    // Later textures must come from this same device, as CopyResource cannot cross devices;
    // release() makes the next call take a new one.
    if (!device_) {
        texture->GetDevice(device_.put());
        context_.reset();
        device_->GetImmediateContext(context_.put());
    }
    if (!staging_ || stagingWidth_ != desc.Width || stagingHeight_ != desc.Height || stagingFormat_ != desc.Format) {
        staging_.reset();
        D3D11_TEXTURE2D_DESC s{};
        s.Width = desc.Width;
        s.Height = desc.Height;
        s.MipLevels = desc.MipLevels;
        s.ArraySize = desc.ArraySize;
        s.Format = desc.Format;
        s.SampleDesc = desc.SampleDesc;
        s.Usage = D3D11_USAGE_STAGING;
        s.BindFlags = 0;
        s.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        s.MiscFlags = 0;
        check(device_->CreateTexture2D(&s, nullptr, staging_.put()));
        stagingWidth_ = desc.Width;
        stagingHeight_ = desc.Height;
        stagingFormat_ = desc.Format;
    }
    context_->CopyResource(staging_.get(), texture);
    D3D11_MAPPED_SUBRESOURCE image{};
    check(context_->Map(staging_.get(), 0, D3D11_MAP_READ, 0, &image));
    // Mapped holds its own references, so it can unmap even after release(). Unmap it before the
    // next map(): a mapped texture cannot be a copy target.
    return Mapped(context_, staging_, image);
}

void StagingCopier::release() {
    staging_.reset();
    context_.reset();
    device_.reset();
}

}  // namespace wgc
