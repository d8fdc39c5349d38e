// windows_icon_test.cpp - the program's icon as Explorer, the Start menu and
// the task bar load it from quennic.exe, at each of its sizes: the box on a
// transparent background, so that Explorer's own colour shows round it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The pixels of the icon's colour bitmap at its size, as 0xAARRGGBB rows
// from the top.
std::vector<std::uint32_t> iconPixels(HICON icon, int size)
{
    ICONINFO info = {};
    if (!GetIconInfo(icon, &info))
        return {};
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = size;
    format.bmiHeader.biHeight = -size;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
    const HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, info.hbmColor, 0, size, pixels.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    if (rows != size)
        return {};
    return pixels;
}

TEST(WindowsIcon, EverySizeIsTheBoxOnATransparentBackground)
{
    std::string path = "Z:" QUENNIC_PROGRAM_FILE;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    const HMODULE program =
        LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(program, nullptr) << "cannot load " << path;
    for (int size : kIconSizes) {
        const auto icon = static_cast<HICON>(LoadImageA(program, "GLUT_ICON", IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr) << "no icon of " << size;
        const std::vector<std::uint32_t> pixels = iconPixels(icon, size);
        DestroyIcon(icon);
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(size) * size) << "the icon of " << size << " cannot be read";
        const auto alphaAt = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * size + x] >> 24; };
        for (const auto& [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
            EXPECT_EQ(alphaAt(x, y), 0u)
                << "the icon of " << size << ": corner " << x << "," << y << " is not transparent";
        EXPECT_EQ(alphaAt(size / 2, size / 2), 0xffu) << "the icon of " << size << ": the middle is not opaque";
    }
    FreeLibrary(program);
}

} // namespace
