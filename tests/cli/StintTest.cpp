#include <filesystem>
#include <gtest/gtest.h>
#include <set>

#include "StintRun.h"
#include "store/TimeSheetFile.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace {
using Result = StintResult;

struct Stint : ::testing::Test {
    TempHome home;
    std::string data = home.DataFolder();

    Result Run(const std::vector<std::string>& arguments) { return RunStint(home, arguments); }
    std::set<std::string> FilesUnder(const std::string& folder) {
        std::set<std::string> files;
        for (const auto& item : fs::recursive_directory_iterator(folder))
            if (item.is_regular_file()) files.insert(fs::relative(item.path(), folder).string());
        return files;
    }
    void Append(const TimeSheetEntry& entry) {
        ASSERT_TRUE(AppendEntry({data + "/TimeSheets", home.CacheHome() + "/com.orvanesoft.stintwise"}, entry));
    }
};
}  // namespace

TEST_F(Stint, RefusesWithTheDialogsMessages) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* err;
    };
    const Case cases[] = {
        {{"account", "add", "Acme", "--rate", "40"}, 0, ""},
        {{"account", "add", "Acme"}, 1, "An account with the same name already exists.\n"},
        {{"account", "add", "R&D"}, 1, "Special characters like '&' cannot be used in an account name.\n"},
        {{"account", "add", "&Co"}, 1, "Special characters like '&' cannot be used in an account name.\n"},
        {{"account", "add", ""}, 1, "Please enter a name for this account.\n"},
        {{"account", "add", "X", "--rate", "ten"}, 1,
         "Enter a proper hourly rate. For description only (non charge items) enter 0.\n"},
        {{"account", "add", "X", "--rate", "-1"}, 1,
         "The hourly rate can't be negative. Please choose correct value for the hourly rate.\n"},
        {{"account", "add", "X", "--rate", "100000000000"}, 1, "The hourly rate must be less than $10,000,000.\n"},
        {{"account", "add", "Free", "--rate", "0"}, 0, ""},
        {{"task", "add", "Design", "--account", "acme"}, 0, ""},
        {{"task", "add", "Design", "--account", "Acme"}, 1,
         "Task with this name already exist. Please choose another name.\n"},
        {{"task", "add", "Design", "--account", "Free"}, 0, ""},
        {{"task", "add", "A&B", "--parent", "1"}, 1, "Special characters like '&' cannot be used in a task name.\n"},
        {{"task", "add", "Design", "--parent", "1"}, 1,
         "Task with this name already exist. Please choose another name.\n"},
        {{"task", "add", "N", "--parent", "1", "--notes", std::string(1025, 'n')}, 1,
         "The size of the notes is more than 1024 bytes.\n"},
        {{"task", "add", "N", "--account", "Nobody"}, 1, "There is no account named \"Nobody\".\n"},
        {{"task", "rename", "1", ""}, 1, "Please enter a name for this task.\n"},
        {{"account", "rename", "Unallocated", "U"}, 1, "The account \"Unallocated\" cannot be renamed.\n"},
        {{"account", "rename", "Acme", "Free"}, 1, "An account with the same name already exists.\n"},
        {{"account", "delete", "Unallocated", "--move-tasks"}, 1, "The account \"Unallocated\" cannot be deleted.\n"},
    };
    for (const Case& c : cases) {
        Result result = Run(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments[0] << " " << c.arguments[1] << " " << c.arguments[2];
        EXPECT_EQ(result.err, c.err) << c.arguments[2];
    }
}

TEST_F(Stint, UsageErrorsAndHelp) {
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{},
                                               {"nonsense"},
                                               {"account", "add"},
                                               {"account", "add", "A", "B"},
                                               {"account", "add", "A", "--rate"},
                                               {"account", "add", "A", "--colour", "red"},
                                               {"account", "delete", "A"},
                                               {"account", "delete", "A", "--move-tasks", "--delete-tasks"},
                                               {"task", "add", "T"},
                                               {"task", "add", "T", "--account", "A", "--parent", "1"},
                                               {"task", "add", "T", "--parent", "1", "--rate", "5"},
                                               {"day", "7 March"}}) {
        Result result = Run(arguments);
        EXPECT_EQ(result.status, 2) << (arguments.empty() ? "" : arguments[0]);
        EXPECT_NE(result.err.find("usage: stint"), std::string::npos);
    }
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--help"}, {"accounts", "--help"}, {"account", "delete", "--help"}, {"task", "add", "--help"},
             {"tasks", "--help"}, {"day", "--help"}, {"task", "rename", "--help"}, {"account", "rename", "--help"},
             {"account", "add", "--help"}}) {
        Result result = Run(arguments);
        EXPECT_EQ(result.status, 0) << arguments[0];
        EXPECT_EQ(result.out.rfind("usage: stint", 0), 0u) << arguments[0];
    }
    EXPECT_FALSE(fs::exists(data + "/Accounts")) << "help and usage errors touch no data";
}

TEST_F(Stint, WritesExactlyTheDescribedFiles) {
    ASSERT_EQ(Run({"account", "add", "Acme", "--rate", "$40.00"}).status, 0);
    ASSERT_EQ(Run({"account", "add", "A&B=C %"}).status, 1);
    ASSERT_EQ(Run({"account", "add", "Globex Corp.", "--rate", "0"}).status, 0);
    Result base = Run({"task", "add", "Design review", "--account", "Acme"});
    ASSERT_EQ(base.status, 0);
    EXPECT_EQ(base.out, "1\n");
    EXPECT_EQ(Run({"task", "add", "Sketch", "--parent", "1", "--notes", "first & rough"}).out, "2\n");
    EXPECT_EQ(Run({"task", "add", "Own rate", "--account", "Globex Corp.", "--rate", "12.5"}).out, "3\n");
    ASSERT_EQ(Run({"account", "rename", "Globex Corp.", "Globex"}).status, 0);

    EXPECT_EQ(FilesUnder(data), (std::set<std::string>{"Accounts/Acme.dat", "Accounts/Globex.dat", "Options/Options.dat",
                                                       "Tasks/1.dat", "Tasks/2.dat", "Tasks/3.dat"}));
    EXPECT_EQ(ReadFileBytes(data + "/Accounts/Acme.dat"), "HourlyRate=4000");
    EXPECT_EQ(ReadFileBytes(data + "/Accounts/Globex.dat"), "HourlyRate=0");
    EXPECT_EQ(ReadFileBytes(data + "/Options/Options.dat"),
              "CurrencySymbol=%24&CurrencyOrder=0&CurrencyDigits=2&DecimalSymbol=.&ThousandsSymbol=%2C&PaperSize=2&Init=1");
    EXPECT_EQ(ReadFileBytes(data + "/Tasks/1.dat"),
              "Account=Acme&Name=Design%20review&FullName=Design%20review&Complete=0&Closed=0&UseAccountHourlyRate=1&"
              "HourlyRate=4000&Notes=");
    EXPECT_EQ(ReadFileBytes(data + "/Tasks/2.dat"),
              "Account=Acme&ParentTask=1&FullName=Design%20review%3ESketch&Name=Sketch&Complete=0&Closed=0&"
              "UseAccountHourlyRate=1&HourlyRate=4000&Notes=first%20%26%20rough");
    EXPECT_EQ(ReadFileBytes(data + "/Tasks/3.dat"),
              "Account=Globex&Name=Own%20rate&FullName=Own%20rate&Complete=0&Closed=0&UseAccountHourlyRate=0&"
              "HourlyRate=1250&Notes=");
}

TEST_F(Stint, ListsAsJson) {
    ASSERT_EQ(Run({"account", "add", "Acme", "--rate", "40"}).status, 0);
    ASSERT_EQ(Run({"task", "add", "Base", "--account", "Acme"}).status, 0);
    ASSERT_EQ(Run({"task", "add", "Leaf \"quoted\"", "--parent", "1"}).status, 0);
    Append({"2024-03-07", "tester", "2", "23:30:00", 5400, "late, \"very\""});
    Append({"2024-03-07", "tester", "1", "", 1, ""});
    Append({"2024-03-07", "tester", "99", "10:00:00", 3600, "gone"});
    Append({"2024-03-07", "someone", "1", "10:00:00", 60, "not mine"});

    EXPECT_EQ(Run({"accounts", "--json"}).out, "[{\"name\":\"Acme\",\"rate\":4000,\"rate_text\":\"$40.00\"}]\n");
    Result tasks = Run({"tasks", "--json", "--account", "Acme"});
    EXPECT_NE(tasks.out.find("{\"id\":\"2\",\"name\":\"Leaf \\\"quoted\\\"\",\"full_name\":\"Base>Leaf \\\"quoted\\\"\","
                             "\"parent\":\"1\",\"account\":\"Acme\",\"complete\":false,\"closed\":false,"
                             "\"use_account_rate\":true,\"rate\":4000,\"effective_rate\":4000}"),
              std::string::npos)
        << tasks.out;
    EXPECT_EQ(Run({"tasks", "--json", "--account", "Other"}).out, "[]\n");

    Result day = Run({"day", "2024-03-07", "--json"});
    EXPECT_EQ(day.status, 0);
    EXPECT_EQ(day.out,
              "[{\"date\":\"2024-03-07\",\"user\":\"tester\",\"task\":\"2\",\"task_full_name\":\"Base>Leaf \\\"quoted\\\"\","
              "\"account\":\"Acme\",\"start\":\"23:30:00\",\"end\":\"01:00:00\",\"duration\":5400,"
              "\"duration_text\":\"1:30:00\",\"notes\":\"late, \\\"very\\\"\",\"rate\":4000,\"cost\":6000,"
              "\"cost_text\":\"$60.00\"},"
              "{\"date\":\"2024-03-07\",\"user\":\"tester\",\"task\":\"1\",\"task_full_name\":\"Base\",\"account\":\"Acme\","
              "\"start\":\"\",\"end\":\"\",\"duration\":1,\"duration_text\":\"0:00:01\",\"notes\":\"\",\"rate\":4000,"
              "\"cost\":1,\"cost_text\":\"$0.01\"},"
              "{\"date\":\"2024-03-07\",\"user\":\"tester\",\"task\":\"99\",\"task_full_name\":\"Untitled Task\","
              "\"account\":\"\",\"start\":\"10:00:00\",\"end\":\"11:00:00\",\"duration\":3600,"
              "\"duration_text\":\"1:00:00\",\"notes\":\"gone\",\"rate\":0,\"cost\":0,\"cost_text\":\"$0.00\"}]\n");
    EXPECT_EQ(Run({"day", "2024-03-08", "--json"}).out, "[]\n");
}

TEST_F(Stint, DeletingAnAccountWithItsTasksRemovesTheirEntries) {
    ASSERT_EQ(Run({"account", "add", "Acme"}).status, 0);
    ASSERT_EQ(Run({"account", "add", "Keep"}).status, 0);
    ASSERT_EQ(Run({"task", "add", "Base", "--account", "Acme"}).status, 0);
    ASSERT_EQ(Run({"task", "add", "Leaf", "--parent", "1"}).status, 0);
    ASSERT_EQ(Run({"task", "add", "Kept", "--account", "Keep"}).status, 0);
    Append({"2024-03-07", "tester", "2", "09:00:00", 60, ""});
    Append({"2024-03-07", "tester", "3", "10:00:00", 60, ""});

    ASSERT_EQ(Run({"account", "delete", "Acme", "--delete-tasks"}).status, 0);
    EXPECT_EQ(FilesUnder(data + "/Tasks"), std::set<std::string>{"3.dat"});
    EXPECT_EQ(ReadFileBytes(data + "/TimeSheets/tester/2024-03-07.csv"),
              "\"2024-03-07\",\"tester\",\"3\",\"10:00:00\",60,\"\"\n");
    ASSERT_EQ(Run({"account", "delete", "Keep", "--move-tasks"}).status, 0);
    EXPECT_NE(ReadFileBytes(data + "/Tasks/3.dat").find("Account=Unallocated"), std::string::npos);
    EXPECT_EQ(FilesUnder(data + "/Accounts"), std::set<std::string>{});
}
