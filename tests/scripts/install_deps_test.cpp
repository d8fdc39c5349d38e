// install_deps_test.cpp - scripts/install-deps.sh on machines with more than
// one architecture: what it takes for missing, what it installs and what it
// says before it changes anything. dpkg, dpkg-query, apt-get and sudo are
// stand-ins that answer from the environment and print the calls that
// would change the machine.
#include "shell.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// dpkg-query -W -f=FORMAT NAME as dpkg answers it: one FORMAT for each
// architecture NAME is installed for ($INSTALLED_FOR, less the NAME:ARCH
// pairs in $EXCEPT), or once as "all" for the packages in $ARCH_ALL.
const char* const kDpkgQuery = R"sh(#!/bin/sh
format=${2#-f=} name=$3 found=
case " $ARCH_ALL " in *" $name "*) arches=all ;; *) arches=$INSTALLED_FOR ;; esac
for arch in $arches; do
    case " $EXCEPT " in *" $name:$arch "*) continue ;; esac
    printf "$(printf '%s' "$format" | sed "s/\${Status}/install ok installed/; s/\${Architecture}/$arch/")"
    found=1
done
[ -n "$found" ] || { echo "dpkg-query: no packages found matching $name" >&2; exit 1; }
)sh";

const char* const kDpkg = R"sh(#!/bin/sh
case $1 in
    --print-architecture) echo amd64 ;;
    --print-foreign-architectures) for arch in $FOREIGN; do echo "$arch"; done ;;
    *) echo "ran: dpkg $*" ;;
esac
)sh";

// apt-get -s prints $SIMULATED, what apt would do.
const char* const kAptGet = R"sh(#!/bin/sh
echo "ran: apt-get $*"
[ "$1" != -s ] || printf '%s\n' "$SIMULATED"
)sh";

const char* const kSudo = "#!/bin/sh\nexec \"$@\"\n";

class InstallDeps : public ::testing::Test {
protected:
    void SetUp() override
    {
        bin_ = fs::temp_directory_path() / ("quennic-install-deps-" + std::to_string(getpid()));
        fs::create_directories(bin_);
        const std::pair<const char*, const char*> standIns[] = {
            {"dpkg-query", kDpkgQuery}, {"dpkg", kDpkg}, {"apt-get", kAptGet}, {"sudo", kSudo}};
        for (const auto& [name, text] : standIns) {
            std::ofstream(bin_ / name) << text;
            fs::permissions(bin_ / name, fs::perms::owner_all);
        }
    }

    void TearDown() override { fs::remove_all(bin_); }

    // Runs the script with ARGUMENTS and the stand-ins first on PATH, the
    // environment's settings given as NAME=VALUE words, and no terminal.
    ShellResult run(const std::string& environment, const std::string& arguments)
    {
        return shell("env PATH='" + bin_.string() + "':\"$PATH\" " + environment + " '" +
                     QUENNIC_SOURCE_DIR "/scripts/install-deps.sh' " + arguments + " </dev/null");
    }

    fs::path bin_;
};

// The same -dev package installed for this machine and for i386, as for
// games and Wine: dpkg lists it twice, and it is installed.
TEST_F(InstallDeps, APackageInstalledForASecondArchitectureTooIsInstalled)
{
    const ShellResult result = run("FOREIGN=i386 INSTALLED_FOR='amd64 i386' ARCH_ALL=dpkg-dev", "package");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("every package for 'package' is installed"));
    EXPECT_THAT(result.output, Not(HasSubstr("ran: "))) << "it changed the machine";
}

TEST_F(InstallDeps, APackageInstalledOnlyForAnotherArchitectureIsMissing)
{
    const ShellResult result =
        run("FOREIGN=i386 INSTALLED_FOR='amd64 i386' ARCH_ALL=dpkg-dev EXCEPT='freeglut3-dev:amd64 file:amd64'",
            "package");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("ran: apt-get install -y freeglut3-dev file\n"));
}

TEST_F(InstallDeps, CrossWithEverythingInstalledChangesNothing)
{
    const ShellResult result =
        run("FOREIGN='i386 arm64' INSTALLED_FOR='amd64 i386 arm64' ARCH_ALL=dpkg-dev", "cross arm64");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("every package for 'cross arm64' is installed"));
    EXPECT_THAT(result.output, Not(HasSubstr("ran: ")));
}

// A first cross set-up: it says it adds the architecture before it does,
// and names this machine's packages that apt would upgrade before it
// installs, but not the foreign ones.
TEST_F(InstallDeps, CrossSaysWhatItChangesBeforeItDoes)
{
    const ShellResult result = run("INSTALLED_FOR='amd64 armhf' ARCH_ALL=dpkg-dev "
                              "EXCEPT='zlib1g-dev:armhf libgl-dev:armhf crossbuild-essential-armhf:amd64' "
                              "SIMULATED='Inst libc6 [2.36-9+deb12u9] (2.36-9+deb12u10 Debian:12.8 [amd64])\n"
                              "Inst libc6:armhf (2.36-9+deb12u10 Debian:12.8 [armhf])\n"
                              "Inst zlib1g:amd64 [1:1.2.13.dfsg-1] (1:1.2.13.dfsg-1+b1 Debian:12.8 [amd64])\n"
                              "Inst libgl-dev:armhf (1.6.0-1 Debian:12.8 [armhf])'",
                              "cross armhf");
    EXPECT_EQ(result.status, 0) << result.output;
    const std::string& out = result.output;
    const std::size_t says = out.find("adding the armhf architecture");
    const std::size_t adds = out.find("ran: dpkg --add-architecture armhf\n");
    const std::size_t upgrades = out.find("this upgrades 2 amd64 packages");
    const std::size_t installs = out.find("ran: apt-get install -y ");
    ASSERT_NE(says, std::string::npos) << out;
    ASSERT_NE(upgrades, std::string::npos) << out;
    EXPECT_LT(says, adds) << out;
    EXPECT_LT(adds, upgrades) << out;
    EXPECT_LT(upgrades, installs) << out;
    EXPECT_THAT(out.substr(upgrades), ::testing::StartsWith("this upgrades 2 amd64 packages to the versions the "
                                                            "armhf ones need:\n    libc6 zlib1g\n"));
    EXPECT_THAT(out.substr(installs),
                ::testing::StartsWith("ran: apt-get install -y crossbuild-essential-armhf libgl-dev:armhf "
                                      "zlib1g-dev:armhf\n"));
}

// Windows needs no second architecture, and freeglut and GoogleTest built
// for it once are not built again.
TEST_F(InstallDeps, CrossWindowsWithEverythingInPlaceChangesNothing)
{
    const fs::path prefix = bin_ / "mingw";
    for (const char* config : {"lib/cmake/FreeGLUT/FreeGLUTConfig.cmake", "lib/cmake/GTest/GTestConfig.cmake"}) {
        fs::create_directories((prefix / config).parent_path());
        std::ofstream(prefix / config) << "";
    }
    const ShellResult result =
        run("INSTALLED_FOR=amd64 ARCH_ALL='dpkg-dev googletest' QUENNIC_WINDOWS_PREFIX='" + prefix.string() + "'",
            "cross windows");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("every package for 'cross windows' is installed"));
    EXPECT_THAT(result.output, HasSubstr("freeglut and GoogleTest for Windows are in " + prefix.string()));
    EXPECT_THAT(result.output, Not(HasSubstr("ran: ")));
    EXPECT_THAT(result.output, Not(HasSubstr("building")));
}

TEST_F(InstallDeps, RefusesAnUnknownArchitecture)
{
    for (const char* arguments : {"cross", "cross riscv64", "cross amd64", "cross win32", "arm64", "windows"}) {
        const ShellResult result = run("INSTALLED_FOR=amd64", arguments);
        EXPECT_EQ(result.status, 2) << arguments << ": " << result.output;
        EXPECT_THAT(result.output, Not(HasSubstr("ran: "))) << arguments;
    }
}

} // namespace
