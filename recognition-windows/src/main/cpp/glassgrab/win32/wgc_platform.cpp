/*
 * Captures a window through Windows Graphics Capture and turns its frames into Direct3D 11
 * textures. CreateCapture builds the item, device, frame pool and session; handlers are then
 * subscribed and startCapture begins delivery. A frame taken from the pool is measured, copied
 * through the Copier and closed. Failed system calls surface as exceptions through check, except
 * inside event handlers, where Delegate swallows them. On teardown, unsubscribing has to come
 * before the pool or item it uses is given up.
 */
#include "wgc_platform.h"

#include <utility>

#include "winrt/agile_object.h"

namespace wgc {

using winrt_lite::as;
using winrt_lite::check;
using winrt_lite::raise;

namespace {

// An event handler of our own; the pool is free-threaded, so it is called on any thread.
template <class Interface, class Sender>
class Delegate final : public winrt_lite::AgileObject<Delegate<Interface, Sender>, Interface> {
public:
    explicit Delegate(std::function<void(Sender*)> fn) : fn_(std::move(fn)) {}

    static const GUID& InterfaceId() { return __uuidof(Interface); }

    HRESULT STDMETHODCALLTYPE Invoke(Sender* sender, IInspectable*) override {
        try {
            fn_(sender);
        } catch (...) {
            // Nothing may unwind into the system's thread pool; the session records its own failures.
        }
        return S_OK;
    }

private:
    std::function<void(Sender*)> fn_;
};

template <class Interface, class Sender>
ComPtr<Interface> makeDelegate(std::function<void(Sender*)> fn) {
    return ComPtr<Interface>::attach(new Delegate<Interface, Sender>(std::move(fn)));
}

ComPtr<abi::IDirect3DDevice> createWinrtDevice() {
    ComPtr<ID3D11Device> d3d = CreateD3DDevice();
    ComPtr<IDXGIDevice> dxgi = as<IDXGIDevice>(d3d);
    // GetModuleHandleW finds only a module that is already loaded, which the device creation above
    // ensures. A null module and a missing export both end in the same error below.
    HMODULE d3d11 = GetModuleHandleW(L"d3d11.dll");
    auto wrap = d3d11 == nullptr ? nullptr
                                 : reinterpret_cast<CreateDirect3D11DeviceFromDXGIDeviceFn>(reinterpret_cast<void*>(
                                       GetProcAddress(d3d11, "CreateDirect3D11DeviceFromDXGIDevice")));
    if (wrap == nullptr) {
        raise(HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND));
    }
    ComPtr<IInspectable> inspectable;
    check(wrap(dxgi.get(), inspectable.put()));
    return as<abi::IDirect3DDevice>(inspectable);
}

}  // namespace

ComPtr<ID3D11Device> CreateD3DDevice() {
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1,
                                        D3D_FEATURE_LEVEL_10_0};
    ComPtr<ID3D11Device> device;
    HRESULT hr = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, levels,
                                   4, D3D11_SDK_VERSION, device.put(), nullptr, nullptr);
    // Any failure of the hardware driver leads to the WARP software renderer; only a failure of
    // that second attempt is raised.
    if (FAILED(hr)) {
        device.reset();
        check(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_WARP, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, levels, 4,
                                D3D11_SDK_VERSION, device.put(), nullptr, nullptr));
    }
    return device;
}

// The returned reference keeps the texture alive but not its picture: once the frame is closed,
// the pool may draw a later frame into it, so copy the pixels before CloseFrame.
ComPtr<ID3D11Texture2D> GetTextureFromSurface(abi::IDirect3D11CaptureFrame* frame) {
    ComPtr<abi::IDirect3DSurface> surface;
    check(frame->get_Surface(surface.put()));
    ComPtr<abi::IDirect3DDxgiInterfaceAccess> access = as<abi::IDirect3DDxgiInterfaceAccess>(surface);
    ComPtr<ID3D11Texture2D> texture;
    check(access->GetInterface(__uuidof(ID3D11Texture2D), texture.putVoid()));
    return texture;
}

bool WgcPlatform::IsSupported() {
    if (!winrt_lite::runtime().available()) {
        return false;  // no Windows Runtime at all (Windows 7)
    }
    auto statics = winrt_lite::activationFactory<abi::IGraphicsCaptureSessionStatics>(abi::kSessionClass);
    boolean supported = 0;
    check(statics->IsSupported(&supported));
    return supported != 0;
}

// Each step needs the one before: the item gives the size, the size and device make the pool, and
// the pool makes the session. If a step raises, the destruction of c drops what was already built.
WgcPlatform::Capture WgcPlatform::CreateCapture(Window window) {
    Capture c;
    auto interop = winrt_lite::activationFactory<abi::IGraphicsCaptureItemInterop>(abi::kItemClass);
    check(interop->CreateForWindow(window, __uuidof(abi::IGraphicsCaptureItem), c.item_.putVoid()));
    c.device_ = createWinrtDevice();
    check(c.item_->get_Size(&c.size_));
    auto statics = winrt_lite::activationFactory<abi::IDirect3D11CaptureFramePoolStatics2>(abi::kFramePoolClass);
    // A free-threaded pool needs no dispatcher queue on the creating thread and raises
    // FrameArrived on a worker thread. The 2 is its number of buffers, so frames left unclosed
    // soon hold up new ones.
    check(statics->CreateFreeThreaded(c.device_.get(), abi::kPixelFormatB8G8R8A8UIntNormalized, 2, c.size_,
                                      c.pool_.put()));
    check(c.pool_->CreateCaptureSession(c.item_.get(), c.session_.put()));
    return c;
}

// The wrapper drops the sender, which the handler does not need. One token is kept, so a second
// subscription would overwrite the value needed to remove the first.
void WgcPlatform::Capture::subscribeItemClosed(std::function<void()> handler) {
    auto d = makeDelegate<abi::IItemClosedHandler, abi::IGraphicsCaptureItem>(
        [h = std::move(handler)](abi::IGraphicsCaptureItem*) { h(); });
    check(item_->add_Closed(d.get(), &closedToken_));
}

// The handler gets the pool as a borrowed pointer, good for the duration of the call unless it
// takes its own reference.
void WgcPlatform::Capture::subscribeFrameArrived(std::function<void(FrameSource)> handler) {
    auto d = makeDelegate<abi::IFrameArrivedHandler, abi::IDirect3D11CaptureFramePool>(std::move(handler));
    check(pool_->add_FrameArrived(d.get(), &arrivedToken_));
}

void WgcPlatform::Capture::startCapture() { check(session_->StartCapture()); }

// Call this before releaseItemAndDevice, which empties item_.
void WgcPlatform::Capture::unsubscribeItemClosed() { check(item_->remove_Closed(closedToken_)); }

// Call this before closePool, which empties pool_.
void WgcPlatform::Capture::unsubscribeFrameArrived() { check(pool_->remove_FrameArrived(arrivedToken_)); }

// Moving the member out first makes hasPool() false even when Close raises, so a teardown that
// tests it will not close the pool twice.
void WgcPlatform::Capture::closePool() {
    ComPtr<abi::IDirect3D11CaptureFramePool> pool = std::move(pool_);  // released also when Close fails
    check(as<abi::IClosable>(pool)->Close());
}

void WgcPlatform::Capture::closeSession() {
    ComPtr<abi::IGraphicsCaptureSession> session = std::move(session_);
    check(as<abi::IClosable>(session)->Close());
}

// Keeps the device, format and buffer count of CreateCapture. size_ is not touched, so poolSize()
// still gives the item's size at creation.
void WgcPlatform::Capture::recreatePool(glassgrab::Size size) {
    check(pool_->Recreate(device_.get(), abi::kPixelFormatB8G8R8A8UIntNormalized, 2,
                          abi::SizeInt32{size.width, size.height}));
}

void WgcPlatform::Capture::releaseItemAndDevice() {
    item_.reset();
    device_.reset();
}

StagingCopier::Mapped WgcPlatform::Copier::map(Frame& frame, int32_t width, int32_t height) {
    ComPtr<ID3D11Texture2D> texture = GetTextureFromSurface(frame.frame.get());
    return staging_.map(texture.get(), width, height);
}

// Success with an empty Frame means that no frame was waiting; test the result before passing it
// to the functions below, which dereference it.
WgcPlatform::Frame WgcPlatform::TryGetNextFrame(FrameSource pool) {
    Frame f;
    check(pool->TryGetNextFrame(f.frame.put()));
    return f;
}

// Hands the buffer back to the pool at once instead of waiting for the last reference to go.
void WgcPlatform::CloseFrame(Frame& frame) { check(as<abi::IClosable>(frame.frame)->Close()); }

glassgrab::Size WgcPlatform::ContentSize(Frame& frame) {
    abi::SizeInt32 s{};
    check(frame.frame->get_ContentSize(&s));
    return {s.Width, s.Height};
}

// After a window grows, the content can exceed the pool's buffers: 1920x1080 content in a 1280x720
// texture gives false, the case in which Copier::map would raise.
bool WgcPlatform::SurfaceCoversContent(Frame& frame, glassgrab::Size content) {
    ComPtr<ID3D11Texture2D> texture = GetTextureFromSurface(frame.frame.get());
    D3D11_TEXTURE2D_DESC desc{};
    texture->GetDesc(&desc);
    return desc.Width >= static_cast<UINT>(content.width) && desc.Height >= static_cast<UINT>(content.height);
}

// The duration counts units of 100 nanoseconds, so 10,000,000 is one second.
int64_t WgcPlatform::SystemRelativeTime(Frame& frame) {
    abi::TimeSpan t{};
    check(frame.frame->get_SystemRelativeTime(&t));
    return t.Duration;
}

}  // namespace wgc
