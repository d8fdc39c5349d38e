// frame_fit.cpp - fitting a captured frame against the box model.
#include "frame_fit.h"

#include "box_reference.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <sstream>
#include <vector>

namespace {

constexpr int kPoseCount = 360;
constexpr int kTargetSamples = 2000;

// More differing samples than this and a setting cannot be what the frame shows.
int ruleOutCount(int samples)
{
    return samples / 50;
}

int index(Setting setting)
{
    return static_cast<int>(setting);
}

View viewOf(Setting setting, int pose, const Image& frame)
{
    View view;
    view.xrot = 2.0f * static_cast<float>(pose);
    view.yrot = 3.0f * static_cast<float>(pose);
    view.culling = setting != Setting::kCullingOff;
    view.ccwFront = setting != Setting::kReversed;
    view.width = frame.width;
    view.height = frame.height;
    return view;
}

struct Sample {
    int x, y;
    Colour actual;
};

// An even grid over the part of the frame where the box can show, visited
// in a scattered order so that a wrong pose shows its mismatches early. Left
// out, the background of a wide or tall frame would outnumber the box and
// hide the differences between the settings.
std::vector<Sample> samplesOf(const Image& frame)
{
    const Bounds bounds = boxBounds(frame.width, frame.height);
    const double area = static_cast<double>(bounds.x1 - bounds.x0) * (bounds.y1 - bounds.y0);
    const int step = std::max(1, static_cast<int>(std::lround(std::sqrt(area / kTargetSamples))));
    std::vector<Sample> grid;
    for (int y = bounds.y0 + step / 2; y < bounds.y1; y += step)
        for (int x = bounds.x0 + step / 2; x < bounds.x1; x += step)
            grid.push_back({x, y, frame.at(x, y)});
    // A stride coprime with the count visits every sample once.
    const std::size_t count = grid.size();
    std::size_t stride = count / 2 + 1;
    while (std::gcd(stride, count) != 1)
        ++stride;
    std::vector<Sample> scattered;
    scattered.reserve(count);
    for (std::size_t i = 0, j = 0; i < count; ++i, j = (j + stride) % count)
        scattered.push_back(grid[j]);
    return scattered;
}

// Counts the samples whose colour is settled in the model and differs in the
// frame, giving up once the count reaches `limit`.
int countMismatches(const std::vector<Sample>& samples, const View& view, int limit)
{
    int wrong = 0;
    for (const Sample& s : samples) {
        if (s.actual == expectedColour(view, s.x + 0.5, s.y + 0.5))
            continue;
        const std::optional<Colour> expected = settledColour(view, s.x + 0.5, s.y + 0.5);
        if (expected && *expected != s.actual && ++wrong >= limit)
            return wrong;
    }
    return wrong;
}

} // namespace

const char* settingName(Setting setting)
{
    switch (setting) {
    case Setting::kStart:
        return "culling on, counter-clockwise front";
    case Setting::kReversed:
        return "culling on, clockwise front";
    case Setting::kCullingOff:
        return "culling off";
    default:
        return "?";
    }
}

bool FrameFit::shows(Setting setting) const
{
    return mismatched[index(setting)] <= samples / 500;
}

bool FrameFit::rulesOut(Setting setting) const
{
    return mismatched[index(setting)] > ruleOutCount(samples);
}

std::string FrameFit::describe() const
{
    std::ostringstream out;
    out << "of " << samples << " samples,";
    // A setting's count stops once it is ruled out, so then it is a lower bound.
    for (Setting s : kAllSettings) {
        out << " " << settingName(s) << " differs in ";
        if (rulesOut(s))
            out << "at least " << mismatched[index(s)] << ";";
        else
            out << mismatched[index(s)] << " (best at n = " << pose[index(s)] << ");";
    }
    return out.str();
}

FrameFit fitFrame(const Image& frame, bool exact)
{
    FrameFit fit;
    const std::vector<Sample> samples = samplesOf(frame);
    fit.samples = static_cast<int>(samples.size());
    // Past the rule-out count the exact figure does not matter to a test.
    const int cap = exact ? fit.samples + 1 : ruleOutCount(fit.samples) + 1;
    for (Setting setting : kAllSettings) {
        int best = cap;
        for (int pose = 0; pose < kPoseCount && best > 0; ++pose) {
            const int wrong = countMismatches(samples, viewOf(setting, pose, frame), best);
            if (wrong < best) {
                best = wrong;
                fit.pose[index(setting)] = pose;
            }
        }
        fit.mismatched[index(setting)] = best;
    }
    return fit;
}
