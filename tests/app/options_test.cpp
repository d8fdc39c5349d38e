// options_test.cpp - which -geometry values the program lets through to GLUT,
// and the line it writes for one it refuses.
#include "command_line.h"
#include "options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// The width and height are compared only when hasSize is true, and a refused row is compared on
// accepted alone, so the zeros in the other rows are fillers.
struct GeometryCase {
    const char* text;
    bool accepted;
    bool hasSize;
    int width, height;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GeometryCase. The quotes keep an empty value, or one with a space at either end, visible in a
// failure message.
void PrintTo(const GeometryCase& c, std::ostream* out)
{
    *out << '"' << c.text << '"';
}

class GeometryValue : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(GeometryValue, IsReadAsGlutReadsIt)
{
    const GeometryCase& c = GetParam();
    const std::optional<Geometry> geometry = parseGeometry(c.text);
    // The assertion ends the test on a mismatch, so past the return below geometry holds a value
    // and the row expected one.
    ASSERT_EQ(geometry.has_value(), c.accepted);
    if (!geometry)
        return;
    EXPECT_EQ(geometry->hasSize, c.hasSize);
    // Every accepted value with a sign in it places the window.
    EXPECT_EQ(geometry->hasPosition, std::string(c.text).find_first_of("+-") != std::string::npos);
    if (c.hasSize) {
        EXPECT_EQ(geometry->width, c.width);
        EXPECT_EQ(geometry->height, c.height);
    }
}

// These rows sit on the edges of what passes: sides of 1 and 32767, places of -32768 and 32767.
// Leading zeros do not make a number octal, so "0100x007" is 100 by 7. An empty value and a lone
// "=" pass with neither size nor position.
INSTANTIATE_TEST_SUITE_P(
    Accepted, GeometryValue,
    ::testing::Values(GeometryCase{"240x320", true, true, 240, 320}, GeometryCase{"240X320", true, true, 240, 320},
                      GeometryCase{"=320x240+10+10", true, true, 320, 240},
                      GeometryCase{"1x1-0-0", true, true, 1, 1}, GeometryCase{"32767x32767", true, true, 32767, 32767},
                      GeometryCase{"0100x007", true, true, 100, 7}, GeometryCase{"+30+20", true, false, 0, 0},
                      GeometryCase{"=-32768+32767", true, false, 0, 0},
                      GeometryCase{"100x100-0+00032767", true, true, 100, 100}, GeometryCase{"", true, false, 0, 0},
                      GeometryCase{"=", true, false, 0, 0}));

// Several rows lie one step outside a limit: a side of 0 or 32768, a place of 32768 or -32769. In
// the last four, 4294967536 is 2^32 + 240, so a 32-bit wrap would turn it into a valid width of
// 240; the others would wrap to 320, 10 and 1.
INSTANTIATE_TEST_SUITE_P(
    Refused, GeometryValue,
    ::testing::Values(GeometryCase{"garbage", false, false, 0, 0}, GeometryCase{"x", false, false, 0, 0},
                      GeometryCase{"300x", false, false, 0, 0}, GeometryCase{"x300", false, false, 0, 0},
                      GeometryCase{"300", false, false, 0, 0}, GeometryCase{"0x0", false, false, 0, 0},
                      GeometryCase{"0x240", false, false, 0, 0}, GeometryCase{"240x0", false, false, 0, 0},
                      GeometryCase{"32768x240", false, false, 0, 0}, GeometryCase{"65535x65535", false, false, 0, 0},
                      GeometryCase{"99999999999999999999x1", false, false, 0, 0},
                      GeometryCase{"-240x320", false, false, 0, 0}, GeometryCase{"240x-320", false, false, 0, 0},
                      GeometryCase{"240x320+10", false, false, 0, 0}, GeometryCase{"240x320+10+", false, false, 0, 0},
                      GeometryCase{"240x320++10+10", false, false, 0, 0}, GeometryCase{"240x320+1.5+0", false, false, 0, 0},
                      GeometryCase{"2.5x320", false, false, 0, 0}, GeometryCase{" 240x320", false, false, 0, 0},
                      GeometryCase{"240x320 ", false, false, 0, 0}, GeometryCase{"==240x320", false, false, 0, 0},
                      GeometryCase{"240x320=", false, false, 0, 0}, GeometryCase{"240*320", false, false, 0, 0},
                      GeometryCase{"=-5+99999", false, false, 0, 0}, GeometryCase{"+32768+0", false, false, 0, 0},
                      GeometryCase{"-0-32769", false, false, 0, 0},
                      GeometryCase{"100x100+99999999999+0", false, false, 0, 0},
                      // Each past 2^32 by a value that would pass, were the number let wrap.
                      GeometryCase{"4294967536x320", false, false, 0, 0},
                      GeometryCase{"240x4294967616", false, false, 0, 0},
                      GeometryCase{"100x100+4294967306+0", false, false, 0, 0},
                      GeometryCase{"100x100-0-4294967297", false, false, 0, 0}));

// Runs checkGeometry() on a command line and keeps what it wrote.
struct Check {
    bool passed = false;
    // Empty until checkGeometry() stores a parsed value here.
    std::optional<Geometry> last;
    std::string written;
};

// The arguments leave out the program's name.
Check check(std::vector<std::string> arguments)
{
    CommandLine line(std::move(arguments));
    Check result;
    std::FILE* err = std::tmpfile();
    result.passed = checkGeometry(line.argc(), line.argv(), result.last, err);
    // C requires a repositioning call between writing and reading the same stream; this one also
    // goes back to the first byte.
    std::rewind(err);
    // An int holds EOF apart from every byte value, so a byte of 0xFF does not end the loop early.
    for (int c; (c = std::fgetc(err)) != EOF;)
        result.written += static_cast<char>(c);
    std::fclose(err);
    return result;
}

TEST(GeometryCheck, RefusedValueGetsOneLineNamingItAndTheForm)
{
    const Check result = check({"-iconic", "-geometry", "300x"});
    EXPECT_FALSE(result.passed);
    // Comparing the whole output also proves that nothing else was written.
    EXPECT_EQ(result.written, "quennic: -geometry \"300x\": expected [=][WxH][{+-}X{+-}Y] in whole numbers, "
                              "with a width and height from 1 to 32767 and a place from -32768 to 32767\n");
}

TEST(GeometryCheck, LongOrUnprintableValueIsShownShortAndPrintable)
{
    // The value starts with an escape character, expected back as "?", and runs to over 100000
    // characters, so the 200-character bound below holds only if it is cut.
    const Check result = check({"-geometry", "\x1b[2J" + std::string(100000, '7')});
    EXPECT_FALSE(result.passed);
    EXPECT_THAT(result.written, ::testing::StartsWith("quennic: -geometry \"?[2J777"));
    EXPECT_THAT(result.written, ::testing::HasSubstr("777...\": expected"));
    EXPECT_LT(result.written.size(), 200u);
    EXPECT_EQ(result.written.find('\x1b'), std::string::npos);
}

TEST(GeometryCheck, EveryValueIsCheckedAndTheLastOneCounts)
{
    // A good value after a bad one does not rescue the command line.
    const Check refused = check({"-geometry", "garbage", "-geometry", "240x320"});
    EXPECT_FALSE(refused.passed);
    EXPECT_THAT(refused.written, ::testing::HasSubstr("\"garbage\""));

    // The last value replaces the earlier one whole: "+30+20" has no size, and the 100x100 before
    // it is not carried over.
    const Check passed = check({"-geometry", "100x100", "-sync", "-geometry", "+30+20"});
    EXPECT_TRUE(passed.passed);
    ASSERT_TRUE(passed.last);
    EXPECT_FALSE(passed.last->hasSize);
    EXPECT_EQ(passed.written, "");
}

// Only what GLUT reads as a -geometry value is checked.
TEST(GeometryCheck, LeavesEverythingElseToGlut)
{
    // "0x0" would be refused if it were taken as a -geometry value. In the third line -display
    // takes "-geometry" as its own value, which leaves "0x0" a stray word.
    const std::vector<std::vector<std::string>> lines = {
        {},
        {"-geometry"},
        {"-display", "-geometry", "0x0"},
        {"-display", ":0", "-iconic", "garbage", "0x0"},
        {"--geometry", "0x0"},
    };
    for (const auto& line : lines) {
        const Check result = check(line);
        EXPECT_TRUE(result.passed) << ::testing::PrintToString(line);
        EXPECT_EQ(result.written, "") << ::testing::PrintToString(line);
    }
}

} // namespace

namespace {

// --help and --version into a stream that cannot take them: status 1 and a
// line on stderr, as a program of coreutils does, not status 0 and nothing.
TEST(OwnOption, AnAnswerThatCannotBeWrittenEndsWithStatusOne)
{
    // The argv array holds pointers to non-const char, which string literals do not convert to,
    // hence the named arrays.
    char program[] = "quennic";
    char help[] = "--help";
    char version[] = "--version";
    char iconic[] = "-iconic";
    for (char* option : {help, version}) {
        char* argv[] = {program, option, nullptr};
        // On Linux this device opens normally but fails writes with ENOSPC. A buffered stream may
        // report that only when flushed, so the status checked below, before fclose(), depends on
        // the answer being flushed inside the call.
        std::FILE* full = std::fopen("/dev/full", "w");
        ASSERT_NE(full, nullptr);
        std::FILE* err = std::tmpfile();
        EXPECT_EQ(answerOwnOption(2, argv, full, err), std::optional<int>(1)) << option;
        std::fclose(full);
        std::rewind(err);
        // Starts empty so that a failed read still leaves a string to compare.
        char line[200] = "";
        EXPECT_NE(std::fgets(line, sizeof line, err), nullptr);
        EXPECT_STREQ(line, "quennic: write error: No space left on device\n") << option;
        std::fclose(err);

        // The same command line with a writable stream gives status 0, and a position past 0 shows
        // that text was written.
        std::FILE* out = std::tmpfile();
        EXPECT_EQ(answerOwnOption(2, argv, out, stderr), std::optional<int>(0)) << option;
        EXPECT_GT(std::ftell(out), 0) << option;
        std::fclose(out);
    }
    char* none[] = {program, iconic, nullptr};
    // No value means the option is not the program's own, which keeps it distinct from status 0,
    // an answer given.
    EXPECT_EQ(answerOwnOption(2, none, stdout, stderr), std::nullopt);
}

} // namespace
