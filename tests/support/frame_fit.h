// frame_fit.h - which culling setting a frame of the spinning box shows, taken
// from the frame alone: it is fitted against the ray-cast model at every pose
// the animation reaches (xrot = 2n and yrot = 3n degrees, n = 0 to 359, after
// which both angles repeat).
#pragma once

#include "gl_context.h"

#include <string>

enum class Setting { kStart, kReversed, kCullingOff };

constexpr Setting kAllSettings[] = {Setting::kStart, Setting::kReversed, Setting::kCullingOff};
constexpr int kSettingCount = 3;

const char* settingName(Setting setting);

struct FrameFit {
    int samples = 0;                  // pixels looked at, on an even grid
    int mismatched[kSettingCount] = {}; // for each setting, the fewest differing samples at any pose
    int pose[kSettingCount] = {};       // the n of that pose

    // The frame is this setting at some pose, but for a few stray pixels.
    bool shows(Setting setting) const;
    // No pose of this setting comes close to the frame.
    bool rulesOut(Setting setting) const;
    std::string describe() const;
};

// Mismatches are counted only until a setting is ruled out, unless `exact`
// asks for the full counts (slower).
FrameFit fitFrame(const Image& frame, bool exact = false);
