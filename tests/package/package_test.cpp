// package_test.cpp - the Debian package as a user's system sees it: what it
// holds, what its control file says, what Debian's own checkers make of it,
// and that its desktop entry starts the program.
#include "shell.h"
#include "x_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

using namespace std::chrono_literals;

using Result = ShellResult;

bool haveTool(const std::string& name)
{
    return shell("command -v " + name).status == 0;
}

std::string quoted(const fs::path& path)
{
    return "'" + path.string() + "'";
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// "Key=value" lines of a desktop entry, or "Key: value" lines of a control file.
std::map<std::string, std::string> fields(const std::string& text, char separator)
{
    std::map<std::string, std::string> result;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find(separator);
        if (at == std::string::npos || line.empty() || line[0] == ' ')
            continue;
        std::size_t value = at + 1;
        while (value < line.size() && line[value] == ' ')
            ++value;
        result[line.substr(0, at)] = line.substr(value);
    }
    return result;
}

const int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// Every file the package must install, and nothing else.
std::set<std::string> expectedFiles()
{
    std::set<std::string> files = {
        "/usr/bin/quennic",
        "/usr/share/applications/quennic.desktop",
        "/usr/share/metainfo/" QUENNIC_APP_ID ".metainfo.xml",
        "/usr/share/icons/hicolor/scalable/apps/quennic.svg",
        "/usr/share/man/man1/quennic.1.gz",
        "/usr/share/doc/quennic/copyright",
        "/usr/share/doc/quennic/changelog.gz",
    };
    for (int size : kIconSizes) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        files.insert("/usr/share/icons/hicolor/" + name + "/apps/quennic.png");
    }
    return files;
}

class Package : public ::testing::Test {
protected:
    // Unpacks the package once for the whole suite.
    static void SetUpTestSuite()
    {
        deb_ = fs::path(QUENNIC_PACKAGE_DIR) / ("quennic_" QUENNIC_VERSION "_" QUENNIC_DEB_ARCHITECTURE ".deb");
        root_ = fs::temp_directory_path() / ("quennic-package-" + std::to_string(getpid()));
        fs::remove_all(root_);
        unpacked_ = shell("dpkg-deb -x " + quoted(deb_) + " " + quoted(root_));
        programs_ = root_ / "usr/bin";
        // A package for another machine: its program runs under the emulator,
        // through a script of the same name, as binfmt_misc would run it.
        const std::string runner = QUENNIC_PROGRAM_RUNNER;
        if (!runner.empty()) {
            programs_ = root_.string() + "-emulated";
            fs::create_directories(programs_);
            std::ofstream(programs_ / "quennic")
                << "#!/bin/sh\nexec " << runner << " " << quoted(root_ / "usr/bin/quennic") << " \"$@\"\n";
            fs::permissions(programs_ / "quennic", fs::perms::owner_all | fs::perms::group_read |
                                                      fs::perms::group_exec | fs::perms::others_read |
                                                      fs::perms::others_exec);
        }
    }

    static void TearDownTestSuite()
    {
        fs::remove_all(root_);
        fs::remove_all(root_.string() + "-emulated");
    }

    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(deb_)) << "no package at " << deb_ << " (cpack -G DEB makes it)";
        ASSERT_EQ(unpacked_.status, 0) << unpacked_.output;
    }

    static inline fs::path deb_;
    static inline fs::path root_;
    // Where the package's programs run from: its own folder, or scripts
    // that run them under the emulator.
    static inline fs::path programs_;
    static inline Result unpacked_;
};

TEST_F(Package, HoldsTheProgramAndItsDesktopFilesAndNothingElse)
{
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
        if (!entry.is_directory())
            files.insert("/" + fs::relative(entry.path(), root_).string());
    }
    EXPECT_EQ(files, expectedFiles());

    const auto mode = fs::status(root_ / "usr/bin/quennic").permissions();
    EXPECT_NE(mode & fs::perms::others_exec, fs::perms::none) << "the program is not executable";
}

TEST_F(Package, ProgramIsBuiltForTheArchitectureThePackageNames)
{
    // How `file` names the machine of each architecture the package is made for.
    const std::map<std::string, std::string> machines = {
        {"amd64", "x86-64"},
        {"arm64", "ARM aarch64"},
        {"armhf", "ARM, EABI5"},
    };
    const auto machine = machines.find(QUENNIC_DEB_ARCHITECTURE);
    ASSERT_NE(machine, machines.end()) << "no machine known for " QUENNIC_DEB_ARCHITECTURE;
    const Result file = shell("file -b " + quoted(root_ / "usr/bin/quennic"));
    EXPECT_THAT(file.output, HasSubstr(machine->second));
}

TEST_F(Package, IconsAreTheSizesTheirFoldersName)
{
    for (int size : kIconSizes) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::string png = readFile(root_ / "usr/share/icons/hicolor" / name / "apps/quennic.png");
        ASSERT_GE(png.size(), 24u) << name;
        ASSERT_EQ(png.substr(1, 3), "PNG") << name;
        // The IHDR chunk's width and height, big-endian, at bytes 16 and 20.
        const auto word = [&](std::size_t at) {
            return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
                   (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
        };
        EXPECT_EQ(word(16), size) << name;
        EXPECT_EQ(word(20), size) << name;
    }
    EXPECT_THAT(readFile(root_ / "usr/share/icons/hicolor/scalable/apps/quennic.svg"), HasSubstr("<polygon"));
}

TEST_F(Package, ControlNamesTheProgramAndItsResolvedDependencies)
{
    const Result control = shell("dpkg-deb -f " + quoted(deb_));
    ASSERT_EQ(control.status, 0) << control.output;
    auto field = fields(control.output, ':');
    EXPECT_EQ(field["Package"], "quennic");
    EXPECT_EQ(field["Version"], QUENNIC_VERSION);
    EXPECT_EQ(field["Architecture"], QUENNIC_DEB_ARCHITECTURE);
    EXPECT_EQ(field["Section"], "education");
    EXPECT_THAT(field["Maintainer"], ::testing::MatchesRegex(".+ <.+@.+>"));
    EXPECT_THAT(field["Description"], ::testing::Not(::testing::IsEmpty()));
    EXPECT_THAT(control.output, ::testing::ContainsRegex("Description: [^\n]+\n [^\n]+"))
        << "no extended description";
    // Worked out from the libraries the program links.
    EXPECT_THAT(field["Depends"], HasSubstr("libglut3.12"));
    EXPECT_THAT(field["Depends"], HasSubstr("libc6"));
}

TEST_F(Package, LintianFindsNoErrorsOrWarnings)
{
    if (!haveTool("lintian"))
        GTEST_SKIP() << "lintian not found; install lintian";
    const Result lintian = shell("lintian --fail-on error,warning " + quoted(deb_));
    EXPECT_EQ(lintian.status, 0) << lintian.output;
    EXPECT_THAT(lintian.output, ::testing::Not(::testing::ContainsRegex("(^|\n)[EW]: "))) << lintian.output;
}

TEST_F(Package, DesktopEntryValidatesAndNamesTheProgramItsIconAndItsWindow)
{
    if (!haveTool("desktop-file-validate"))
        GTEST_SKIP() << "desktop-file-validate not found; install desktop-file-utils";
    const fs::path entry = root_ / "usr/share/applications/quennic.desktop";
    const Result validate = shell("desktop-file-validate " + quoted(entry));
    EXPECT_EQ(validate.status, 0) << validate.output;
    EXPECT_EQ(validate.output, "");

    auto field = fields(readFile(entry), '=');
    EXPECT_EQ(field["Name"], "Quennic");
    EXPECT_EQ(field["Exec"], "quennic");
    EXPECT_EQ(field["Icon"], "quennic");
    EXPECT_EQ(field["StartupWMClass"], "Quennic") << "the class the program's window names, for docks";
    EXPECT_EQ(field["Categories"], "Education;ComputerScience;");
}

TEST_F(Package, MetainfoValidatesAndShowsTheScreenshots)
{
    if (!haveTool("appstreamcli"))
        GTEST_SKIP() << "appstreamcli not found; install appstream";
    const fs::path metainfo = root_ / "usr/share/metainfo/" QUENNIC_APP_ID ".metainfo.xml";
    const Result validate = shell("appstreamcli validate --no-net " + quoted(metainfo));
    EXPECT_EQ(validate.status, 0) << validate.output;

    const std::string text = readFile(metainfo);
    EXPECT_THAT(text, HasSubstr("<id>" QUENNIC_APP_ID "</id>"));
    EXPECT_THAT(text, HasSubstr("<launchable type=\"desktop-id\">quennic.desktop</launchable>"));
    EXPECT_THAT(text, HasSubstr("<project_license>MIT</project_license>"));
    for (const char* picture : {"start.png", "reversed.png", "culling-off.png"}) {
        EXPECT_THAT(text, HasSubstr(std::string("/") + picture + "</image>"));
        EXPECT_TRUE(fs::exists(fs::path(QUENNIC_SOURCE_DIR) / "docs" / picture)) << picture;
    }
}

TEST_F(Package, ManualPageReadsWithoutWarnings)
{
    if (!haveTool("man"))
        GTEST_SKIP() << "man not found; install man-db";
    const fs::path page = root_ / "usr/share/man/man1/quennic.1.gz";
    // man exits 0 even when it warns, so what it says on standard error is
    // what counts.
    const Result man = shell("{ MANWIDTH=80 man --warnings -l " + quoted(page) + " >/dev/null; }");
    EXPECT_EQ(man.status, 0) << man.output;
    EXPECT_EQ(man.output, "");

    const Result text = shell("MANWIDTH=80 man -l " + quoted(page));
    for (const char* section : {"CONTROLS", "OPTIONS", "EXIT STATUS", "-geometry", "--help"})
        EXPECT_THAT(text.output, HasSubstr(section));
}

TEST_F(Package, CopyrightNamesTheMitLicence)
{
    const std::string copyright = readFile(root_ / "usr/share/doc/quennic/copyright");
    EXPECT_THAT(copyright, HasSubstr("MIT"));
    EXPECT_THAT(copyright, HasSubstr("Permission is hereby granted, free of charge"));
}

// A list of controls: each input and what it does, in the order listed.
using Controls = std::vector<std::pair<std::string, std::string>>;

// Spaces run together, quotes, markup and a closing full stop gone: the same
// control reads the same in each list.
std::string plain(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\\-") == 0) {
            out += '-';
            ++i;
        } else if (text[i] == '"' || text[i] == '`' || text[i] == '*') {
        } else if (std::isspace(static_cast<unsigned char>(text[i]))) {
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        } else {
            out += text[i];
        }
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    return out;
}

// A description as the middle of a sentence: plain, with a small first letter.
std::string described(const std::string& text)
{
    std::string out = plain(text);
    if (!out.empty())
        out[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[0])));
    return out;
}

// The "Controls:" block of --help: "  input  what it does", with longer
// descriptions carried on under the description.
Controls helpControls(const std::string& help)
{
    Controls controls;
    std::istringstream lines(help.substr(help.find("Controls:\n") + 10));
    for (std::string line; std::getline(lines, line) && !line.empty();) {
        const std::size_t what = line.find("  ", 2);
        const std::size_t start = line.find_first_not_of(' ', what);
        if (line.find_first_not_of(' ') >= start && !controls.empty())
            controls.back().second += " " + line;
        else if (what != std::string::npos)
            controls.push_back({line.substr(2, what - 2), line.substr(start)});
    }
    for (auto& [input, does] : controls)
        does = described(does);
    return controls;
}

// The CONTROLS section of the manual page: a .TP item for each input.
Controls manualControls(const std::string& roff)
{
    Controls controls;
    std::istringstream lines(roff.substr(roff.find(".SH CONTROLS\n") + 13));
    bool inItem = false;
    for (std::string line; std::getline(lines, line) && line.rfind(".SH", 0) != 0;) {
        if (line == ".TP") {
            inItem = std::getline(lines, line) && line.rfind(".B ", 0) == 0;
            if (inItem)
                controls.push_back({plain(line.substr(3)), ""});
        } else if (line.rfind(".", 0) == 0) {
            inItem = false;
        } else if (inItem) {
            controls.back().second = described(controls.back().second + " " + line);
        }
    }
    return controls;
}

// The table under the README's "## Controls".
Controls readmeControls(const std::string& readme)
{
    Controls controls;
    std::istringstream lines(readme.substr(readme.find("\n## Controls\n")));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("|", 0) != 0) {
            if (!controls.empty())
                break;
            continue;
        }
        const std::size_t middle = line.find('|', 1);
        const std::string input = plain(line.substr(1, middle - 1));
        const std::string does = described(line.substr(middle + 1, line.rfind('|') - middle - 1));
        if (input != "input" && input.find_first_not_of("-| ") != std::string::npos)
            controls.push_back({input, does});
    }
    return controls;
}

// --help, the manual page and the README's front door list the same controls
// in the same words, so that none of them leaves one out.
TEST_F(Package, HelpManualPageAndReadmeListTheSameControls)
{
    const Result help = shell(quoted(programs_ / "quennic") + " --help");
    ASSERT_EQ(help.status, 0) << help.output;
    const Result roff = shell("zcat " + quoted(root_ / "usr/share/man/man1/quennic.1.gz"));
    ASSERT_EQ(roff.status, 0) << roff.output;

    const Controls fromHelp = helpControls(help.output);
    EXPECT_THAT(fromHelp, ::testing::Contains(std::pair<std::string, std::string>("closing the window",
                                                                                 "ends the program")));
    EXPECT_THAT(fromHelp, ::testing::Contains(::testing::Key("another button")));
    EXPECT_EQ(manualControls(roff.output), fromHelp);
    EXPECT_EQ(readmeControls(readFile(fs::path(QUENNIC_SOURCE_DIR) / "README.md")), fromHelp);
}

// What a desktop does when the user picks Quennic from its menu: runs the
// entry's Exec line, with the package's programs on PATH.
TEST_F(Package, DesktopEntryCommandOpensTheQuennicWindow)
{
    XServer server(640, 480);
    if (!server.ok())
        GTEST_SKIP() << server.failure();
    XClient x(server.display());
    ASSERT_TRUE(x.ok()) << x.failure();

    auto field = fields(readFile(root_ / "usr/share/applications/quennic.desktop"), '=');
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (programs_.string() + ":" + path).c_str(), 1);
    Process program({field["Exec"]}, server.display());
    setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(program.started());

    const std::optional<WindowId> window = x.waitForWindow("Quennic", after(10s));
    ASSERT_TRUE(window) << "no window titled \"Quennic\"; the program said: " << program.output();
    // With no window manager here, the window is put on the screen as one would.
    x.place(*window, 0, 0);
    bool drawn = false;
    for (const Deadline deadline = after(10s); !drawn && Clock::now() < deadline;) {
        const std::optional<Image> frame = x.capture(*window);
        drawn = frame && (frame->contains(Colour::kRed) || frame->contains(Colour::kGreen));
    }
    EXPECT_TRUE(drawn) << "the window never showed the box";

    x.requestClose(*window);
    EXPECT_EQ(program.waitForExit(5s), 0);
}

} // namespace
