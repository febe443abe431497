// Looking at the intro's windows from outside, as a user would: find a shown window by its
// title, read its pixels back from the X server, save them as a PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Screenshot
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // rows top to bottom

    // The pixel as 0xRRGGBB; 0 outside the picture.
    uint32_t At(int x, int y) const;
};

// The first viewable window whose name is exactly title; 0 when there is none.
unsigned long FindShownWindow(const std::string& display, const std::string& title);
// True while any window with that name exists, shown or not.
bool WindowExists(const std::string& display, const std::string& title);
// The window's contents (what the server shows of it); false when it cannot be read.
bool CaptureWindow(const std::string& display, unsigned long window, Screenshot& shot);
// One pixel of the window as 0xRRGGBB; false when it cannot be read.
bool ReadPixel(const std::string& display, unsigned long window, int x, int y, uint32_t& rgb);
bool SavePng(const Screenshot& shot, const std::string& path);

// True when every channel of two 0xRRGGBB colours differs by at most tolerance.
bool SameColour(uint32_t a, uint32_t b, int tolerance = 3);
