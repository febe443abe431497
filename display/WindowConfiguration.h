// What the application asks of its window.
#pragma once

#include "core/String.h"
#include "core/Types.h"

// Window icon from the program's own image data: width x height pixels, 0xAARRGGBB, rows top
// to bottom. Create copies the pixels; they need not outlive the call.
struct WindowIcon
{
    Int32U width = 0;
    Int32U height = 0;
    const Int32U* pixels = nullptr;
};

class WindowConfiguration
{
public:
    WindowConfiguration() = default;

    const String& GetTitle() const { return m_title; }
    Int32U GetWidth() const { return m_nWidth; }
    Int32U GetHeight() const { return m_nHeight; }
    bool IsFullScreen() const { return m_bFullScreen; }
    const WindowIcon* GetIcon() const { return m_pIcon; }
    Int32U GetRefreshRate() const { return m_nRefreshRate; }
    Int32U GetBitsPerPixel() const { return m_nBitsPerPixel; }

    void SetTitle(const String& title) { m_title = title; }
    void SetSize(Int32U width, Int32U height)
    {
        m_nWidth = width;
        m_nHeight = height;
    }
    void SetFullScreen(bool fullScreen) { m_bFullScreen = fullScreen; }
    void SetIcon(const WindowIcon* icon) { m_pIcon = icon; }      // null: no icon
    void SetRefreshRate(Int32U hertz) { m_nRefreshRate = hertz; } // 0: the driver chooses
    void SetBitsPerPixel(Int32U bits) { m_nBitsPerPixel = bits; }

private:
    String m_title = "Fenwyk demo";
    Int32U m_nWidth = 800; // client area
    Int32U m_nHeight = 600;
    bool m_bFullScreen = false;
    const WindowIcon* m_pIcon = nullptr;
    Int32U m_nRefreshRate = 0;
    Int32U m_nBitsPerPixel = 32;
};
