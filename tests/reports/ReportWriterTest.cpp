/*
 * Checks how job reports are made: FillReportTemplate puts escaped job values into a template's
 * placeholders, and ReportStore loads theme templates, gathers the action, objects and details,
 * writes a report into its report folder, lists it and opens it. WriterFixture copies the built
 * ReportTheme into a temporary program folder and points ORVALIS_SHELL_OPEN at a script that logs
 * each path it is asked to open. The tests then read back the written bytes, the list order and
 * the opener's log. Details added for a job must reach only the next report written.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "TestSupport.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "reports/ReportStore.h"

using namespace orvalis::reports;
using orvalis::testing::ScopedEnv;
using orvalis::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// Every placeholder, in the order filling visits them; each one is searched for after the place
// where the previous one was found.
const char* kAllInOrder =
    "{Program version}|{Computer}|{User}|{Action}|{BackupType}|{Started}|{Finished}|{State}|"
    "{Errors}|{InfoTitle}|{ObjectTitle}|{Object}|{FileLocation}";

JobReport SampleJob() {
    JobReport job;
    job.action = "Burn";
    job.backupType = "Joliet";
    // The third field is not printed: the expected text is 2021-03-07 14:05:09.
    job.started = {2021, 3, 0, 7, 14, 5, 9, 0};
    job.finished = {2021, 3, 0, 7, 14, 6, 0, 0};
    job.state = "Completed";
    job.errors = "None";
    job.infoTitle = "Disc";
    job.objectTitle = "Files";
    job.fileLocation = "/dev/sr0";
    return job;
}

// A program folder with the shipped templates, a data folder, and a recorded shell open.
struct WriterFixture {
    TempDir program, data, log;
    // Declared after log, so log already exists when this member's initializer calls MakeOpener.
    ScopedEnv opener{"ORVALIS_SHELL_OPEN", MakeOpener()};
    std::unique_ptr<ReportStore> store;

    WriterFixture() {
        fs::copy(orvalis::testing::BinDir() + "/ReportTheme", program / "ReportTheme");
        // The trailing slash lets relative names such as "ReportTheme/iso-burner.html" be joined
        // to the program folder directly.
        store = std::make_unique<ReportStore>(program.path() + "/", data.path());
    }
    std::string MakeOpener() {
        // The script appends its first argument and a newline to log/opened, so each open adds one
        // line.
        std::string script = log.Write("open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + (log / "opened") + "'\n");
        fs::permissions(script, fs::perms(0755));
        return script;
    }
};

}  // namespace

TEST(ReportTemplate, PlaceholdersAreReplacedOnceEachInTheirOrder) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    // "{User} {Computer}" keeps {User} because it stands before the {Computer} already filled;
    // "{Action} {Action}" fills only the first; a missing {User} does not stop {Action} from being
    // filled.
    const Case cases[] = {
        {"all in order", kAllInOrder,
         "1.0|pc|anna|Burn|Joliet|2021-03-07 14:05:09|2021-03-07 14:06:00|Completed|None|Disc|"
         "Files|a<br/>\nb<br/>\nc<br/>\n|/dev/sr0"},
        {"user before computer", "{User} {Computer}", "{User} pc"},
        {"a placeholder twice", "{Action} {Action}", "Burn {Action}"},
        {"one missing", "{Computer} {Action}", "pc Burn"},
    };
    JobReport job = SampleJob();
    job.objects = {"a", "b", "c"};
    for (const Case& c : cases) {
        EXPECT_EQ(FillReportTemplate(c.text, job, "1.0", "pc", "anna"), c.expected) << c.name;
    }
    job.objects.clear();
    // With no objects, {Object} becomes empty text.
    EXPECT_EQ(FillReportTemplate("[{Object}]", job, "", "", ""), "[]");
}

TEST(ReportTemplate, ValuesCannotAddMarkupOrPlaceholders) {
    JobReport job = SampleJob();
    job.objects = {"<img src=x onerror=alert(1)>.mp4", "Tom & Jerry's \"best\".avi"};
    // The user name "{Action}" must come out as escaped braces, otherwise the later {Action} pass
    // could fill it with Burn.
    std::string filled = FillReportTemplate(kAllInOrder, job, "1.0", "pc", "{Action}");
    EXPECT_NE(filled.find("|&#123;Action&#125;|Burn|"), std::string::npos) << filled;
    EXPECT_NE(filled.find("&lt;img src=x onerror=alert(1)&gt;.mp4<br/>"), std::string::npos);
    EXPECT_NE(filled.find("Tom &amp; Jerry&#39;s &quot;best&quot;.avi<br/>"), std::string::npos);
    EXPECT_EQ(filled.find("<img"), std::string::npos);
}

TEST(ReportWriter, WritesListsAndOpensTheReport) {
    WriterFixture f;
    f.store->LoadTemplate("ReportTheme/iso-burner.html");
    f.store->SetAction("Brennen \u00fcber Joliet");
    f.store->ClearObjects();
    for (const char* o : {"a", "b", "c"}) f.store->AddObject(o);
    // The marker appears only once a report has been written.
    EXPECT_FALSE(f.store->UsedMarkerExists());
    f.store->WriteReport("iso-burner.html");

    ASSERT_EQ(f.store->ReportFiles().size(), 1u);
    const std::string path = f.store->ReportFiles()[0];
    EXPECT_EQ(orvalis::platform::FolderOf(path), f.store->ReportFolder());
    EXPECT_TRUE(f.store->UsedMarkerExists());
    std::string bytes = orvalis::platform::ReadWholeFile(path).value_or("");
    // The report starts without a UTF-8 byte order mark.
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(bytes.find("Brennen \u00fcber Joliet"), std::string::npos);
    // Object lines joined with LF by filling are written with CRLF.
    EXPECT_NE(bytes.find("a<br/>\r\nb<br/>\r\nc<br/>\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("{Action}"), std::string::npos);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "a bare LF at " << i;
        }
    }
    // The opener runs on its own; this waits up to 200 × 10 ms = 2 s for it, and the extra 50 ms
    // lets a second open show as another line in the log.
    for (int i = 0; i < 200 && !fs::exists(f.log / "opened"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(orvalis::platform::ReadWholeFile(f.log / "opened").value_or(""), path + "\n");
}

TEST(ReportWriter, AChecksumAndAVerificationBelongToTheOneReportThatShowsThem) {
    WriterFixture f;
    for (const char* name : {"iso-burner.html", "byte-backup.html"}) {
        SCOPED_TRACE(name);
        f.store->LoadTemplate(std::string("ReportTheme/") + name);
        f.store->AddDetail("SHA-256", "0123abcd");
        f.store->AddDetail("Verification", "First <differing> sector: 20");
        // A detail with an empty value leaves no line at all.
        f.store->AddDetail("Nothing", "");
        f.store->WriteReport(name);
        std::string first = orvalis::platform::ReadWholeFile(f.store->ReportFiles()[0]).value_or("");
        // ReportFiles()[0] is the newest report, the one just written.
        EXPECT_NE(first.find("SHA-256</p>\r\n      <div class=\"path\">0123abcd</div>"), std::string::npos) << first;
        EXPECT_NE(first.find("Verification</p>\r\n      <div class=\"path\">First &lt;differing&gt; sector: 20</div>"),
                  std::string::npos);
        EXPECT_EQ(first.find("Nothing"), std::string::npos);
        EXPECT_EQ(first.find("{Details}"), std::string::npos);

        // The next job's report, which wrote nothing of the kind, has neither line.
        f.store->WriteReport(name);
        std::string second = orvalis::platform::ReadWholeFile(f.store->ReportFiles()[0]).value_or("");
        EXPECT_EQ(second.find("0123abcd"), std::string::npos);
        EXPECT_EQ(second.find("differing"), std::string::npos);
        EXPECT_EQ(second.find("{Details}"), std::string::npos);
    }
}

TEST(ReportWriter, AReportInTheSameSecondKeepsTheFirst) {
    WriterFixture f;
    f.store->LoadTemplate("ReportTheme/byte-backup.html");
    // Two reports within one second; retried when the second turned over between them.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Clearing the list leaves only this attempt's two reports in it.
        f.store->ReportFiles().clear();
        f.store->WriteReport("byte-backup.html");
        f.store->WriteReport("byte-backup.html");
        const auto& files = f.store->ReportFiles();
        // The later report is listed first and carries "_2" before its ".html" (5 characters): for
        // "R.html" it must be "R_2.html".
        if (files[1].substr(0, files[1].size() - 5) + "_2.html" != files[0]) {
            // The clock turned over between the two: the next attempt starts without them, so
            // that its first report does not meet one of these in its own second.
            for (const std::string& file : files) fs::remove(file);
            continue;
        }
        EXPECT_TRUE(fs::exists(files[0]));
        EXPECT_TRUE(fs::exists(files[1]));
        // The later one still sorts first.
        f.store->RefreshReportList();
        EXPECT_EQ(f.store->ReportFiles()[0], files[0]);
        return;
    }
    ADD_FAILURE() << "the second report did not get its own name";
}

TEST(ReportWriter, UnknownTemplateGivesAnEmptyListedReport) {
    WriterFixture f;
    f.store->WriteReport("other.html");
    ASSERT_EQ(f.store->ReportFiles().size(), 1u);
    // value_or(99) makes a missing file fail the check instead of reading as 0 bytes.
    EXPECT_EQ(orvalis::platform::FileSize(f.store->ReportFiles()[0]).value_or(99), 0u);
}

TEST(ReportWriter, ADamagedThemeWritesNothingAndTellsTheUser) {
    WriterFixture f;
    int told = 0;
    f.store->SetThemeFailureHandler([&] { ++told; });
    // One byte appended to a theme file other than the one loaded is enough to count the theme as
    // damaged.
    std::ofstream(f.program / "ReportTheme/iso-creator.html", std::ios::app) << "x";
    f.store->LoadTemplate("ReportTheme/iso-burner.html");
    f.store->WriteReport("iso-burner.html");
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(f.store->ReportFiles().empty());
    // The report folder itself stays empty, not just the list.
    EXPECT_TRUE(orvalis::platform::ListFolder(f.store->ReportFolder()).empty());
}

TEST(ReportWriter, TemplatesAreReadOnceWithTextModeLineEnds) {
    WriterFixture f;
    std::string path = f.program / "ReportTheme/iso-extractor.html";
    std::string original = orvalis::platform::ReadWholeFile(path).value_or("");
    f.program.Write("ReportTheme/iso-extractor.html", "<p>\r\n{Action}</p>\r\n");
    f.store->LoadTemplate("ReportTheme/iso-extractor.html");
    // The CRLF pairs written to the file come back as LF.
    EXPECT_EQ(f.store->TemplateText(1), "<p>\n{Action}</p>\n");
    f.program.Write("ReportTheme/iso-extractor.html", original);
    f.store->LoadTemplate("ReportTheme/iso-extractor.html");
    // The restored file is not read again; the first text stays.
    EXPECT_EQ(f.store->TemplateText(1), "<p>\n{Action}</p>\n");  // never re-read
    // A name that differs only in case does not find the template, so its text stays empty.
    f.store->LoadTemplate("reporttheme/iso-burner.html");          // compared exactly
    EXPECT_TRUE(f.store->TemplateText(3).empty());
}
