// The IUnknown of a callback object of ours that the system may call on any thread (event handlers,
// completion handlers): it answers IUnknown, the interface's own id and IAgileObject, and counts its
// references atomically. `Derived` gives the id as `static const GUID& InterfaceId()` and is deleted at
// the last release.
#pragma once

#include <windows.h>

#include <objidl.h>

#include <atomic>

namespace winrt_lite {

template <class Derived, class Interface>
class AgileObject : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) return E_POINTER;
        if (iid == __uuidof(IUnknown) || iid == Derived::InterfaceId() || iid == __uuidof(IAgileObject)) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete static_cast<Derived*>(this);
        return left;
    }

protected:
    AgileObject() = default;
    ~AgileObject() = default;

private:
    std::atomic<ULONG> refs_{1};
};

}  // namespace winrt_lite
