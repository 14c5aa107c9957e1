// The capture platform over Windows Graphics Capture and Direct3D 11, with our own interface declarations.
// The Windows Runtime entry points and CreateDirect3D11DeviceFromDXGIDevice are looked up at run time, so
// the library loads where they are missing (the support test then answers false).
#pragma once

#include <windows.h>
#include <d3d11.h>

#include <cstdint>
#include <functional>

#include "glassgrab/session.h"
#include "staging_copy.h"
#include "win32_windows.h"
#include "winrt/capture_abi.h"
#include "winrt/runtime.h"

namespace wgc {

namespace abi = winrt_lite::capture;
using winrt_lite::ComPtr;

struct WgcPlatform {
    using Window = HWND;
    using FrameSource = abi::IDirect3D11CaptureFramePool*;
    using Windows = Win32Windows;

    struct Frame {
        ComPtr<abi::IDirect3D11CaptureFrame> frame;
        explicit operator bool() const { return static_cast<bool>(frame); }
    };

    class Capture {
    public:
        glassgrab::Size poolSize() const { return {size_.Width, size_.Height}; }
        void subscribeItemClosed(std::function<void()> handler);
        void subscribeFrameArrived(std::function<void(FrameSource)> handler);
        void startCapture();
        bool hasItem() const { return static_cast<bool>(item_); }
        bool hasPool() const { return static_cast<bool>(pool_); }
        bool hasSession() const { return static_cast<bool>(session_); }
        void unsubscribeItemClosed();
        void unsubscribeFrameArrived();
        void closePool();
        void closeSession();
        void recreatePool(glassgrab::Size size);
        void releaseItemAndDevice();

    private:
        friend struct WgcPlatform;
        ComPtr<abi::IGraphicsCaptureItem> item_;
        ComPtr<abi::IDirect3DDevice> device_;
        ComPtr<abi::IDirect3D11CaptureFramePool> pool_;
        ComPtr<abi::IGraphicsCaptureSession> session_;
        EventRegistrationToken closedToken_{};
        EventRegistrationToken arrivedToken_{};
        abi::SizeInt32 size_{};
    };

    class Copier {
    public:
        StagingCopier::Mapped map(Frame& frame, int32_t width, int32_t height);
        void release() { staging_.release(); }

    private:
        StagingCopier staging_;
    };

    static int32_t EnterApartment() { return winrt_lite::enterMultithreadedApartment(); }
    // False where the Windows Runtime is missing; raises when the test itself fails.
    static bool IsSupported();
    static bool IsWindow(uint64_t value) { return ::IsWindow(WindowFromValue(value)) != FALSE; }
    static Window WindowFromValue(uint64_t value) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(value)); }
    static bool IsIconic(Window window) { return ::IsIconic(window) != FALSE; }
    static void RequestRestore(Window window) { ShowWindowAsync(window, SW_RESTORE); }
    static void SleepMs(int ms) { ::Sleep(static_cast<DWORD>(ms)); }
    static Capture CreateCapture(Window window);
    static Frame TryGetNextFrame(FrameSource pool);
    static void CloseFrame(Frame& frame);
    static glassgrab::Size ContentSize(Frame& frame);
    static bool SurfaceCoversContent(Frame& frame, glassgrab::Size content);
    static int64_t SystemRelativeTime(Frame& frame);
};

// The Direct3D 11 texture behind a frame's surface.
ComPtr<ID3D11Texture2D> GetTextureFromSurface(abi::IDirect3D11CaptureFrame* frame);

// D3D11CreateDevice with the hardware driver, else WARP; BGRA support, levels 11_1 to 10_0.
ComPtr<ID3D11Device> CreateD3DDevice();

}  // namespace wgc
