/*
 * Tests that ChangeWatch, given a folder and a file inside it, reports each kind of change: a new
 * file in the folder, a replacement by rename, an append in place, a removal and a re-creation.
 * Each change must show at the next look. After a pause longer than the clock step, a throwaway
 * look absorbs any repeat, and the following look must report nothing.
 */
#include "store/ChangeWatch.h"

#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

#include "support/TempHome.h"

namespace {

// Past the kernel's clock step, so that a look can tell "unchanged".
void LetTheClockStep() { std::this_thread::sleep_for(std::chrono::milliseconds(40)); }

TEST(ChangeWatch, SeesFilesAddedReplacedGrownAndRemoved) {
    TempHome home;
    const std::string folder = home.Path() + "/records";
    const std::string file = folder + "/day.csv";
    std::filesystem::create_directories(folder);
    std::ofstream(file) << "a\n";
    ChangeWatch watch;
    // Both are watched, since an append in place alters only the file and an added record alters
    // only the folder.
    watch.Watch({folder, file});
    LetTheClockStep();
    EXPECT_TRUE(watch.Changed()) << "written within a clock step of the first look: counted once more";
    EXPECT_FALSE(watch.Changed()) << "then nothing changed";

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a record added to the folder", [&] { std::ofstream(folder + "/new.dat") << "x"; }},
        {"a file replaced by rename",
         [&] {
             std::ofstream(folder + "/.tmp") << "b\n";
             std::filesystem::rename(folder + "/.tmp", file);
         }},
        {"a line appended in place", [&] { std::ofstream(file, std::ios::app) << "c\n"; }},
        {"the file removed", [&] { std::filesystem::remove(file); }},
        {"the file back", [&] { std::ofstream(file) << "d\n"; }},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_TRUE(watch.Changed()) << c.what;
        LetTheClockStep();
        // Its result is ignored, because a change made within one clock step of the last look may
        // be counted once more, as the first look shows.
        watch.Changed();
        EXPECT_FALSE(watch.Changed()) << c.what << ": seen once";
    }
}

}  // namespace
