/*
 * Checks that ZipReader opens an archive held in memory and hands out entry contents by name in
 * any letter case. It must return nothing for folders, absent names, unsupported methods, and
 * damaged or encrypted data. Test archives are made on the fly by running Python's zipfile module
 * in a temporary folder. A further test packs the source tree's skin folder with cmake -E tar and
 * compares every file. Open itself must fail on bytes that are not a whole archive.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "platform/FileSystem.h"
#include "toolkit/ZipReader.h"

namespace DuiLib {
namespace {

using orvalis::testing::RunCommand;
using orvalis::testing::TempDir;

// Archives written by Python's zipfile: stored and deflated entries, an empty one, a folder
// entry, a name in mixed case and an archive comment after the end record.
class ZipReaderTest : public ::testing::Test {
protected:
    // Runs the given Python lines after import zipfile, with the temporary folder as working
    // directory. A failed run is reported but the test goes on, and an unreadable file gives an
    // empty string.
    std::string Archive(const std::string& python) {
        const std::string path = dir_ / "archive.zip";
        auto made = RunCommand("cd '" + dir_.path() + "' && python3 -c \"import zipfile\n" + python + "\" 2>&1");
        EXPECT_EQ(made.status, 0) << made.output;
        return orvalis::platform::ReadWholeFile(path).value_or("");
    }
    // The archive comment contains the end-record signature bytes, so a reader scanning back from
    // the end meets a false signature before the real one.
    std::string Sample() {
        return Archive(
            "z = zipfile.ZipFile('archive.zip', 'w')\n"
            "z.writestr(zipfile.ZipInfo('xml/'), '')\n"
            "z.writestr('xml/Skin.XML', '<Window/>' * 100, zipfile.ZIP_DEFLATED)\n"
            "z.writestr('plain.txt', 'stored as it is', zipfile.ZIP_STORED)\n"
            "z.writestr('empty.png', '', zipfile.ZIP_DEFLATED)\n"
            "z.writestr('other.bin', 'x' * 50, zipfile.ZIP_BZIP2)\n"
            "z.comment = b'PK\\x05\\x06 in the comment'\n"
            "z.close()");
    }
    TempDir dir_;
};

TEST_F(ZipReaderTest, ReadsStoredAndDeflatedEntriesByNameInAnyCase) {
    const std::string bytes = Sample();
    auto archive = ZipReader::Open(bytes);
    ASSERT_TRUE(archive);
    std::string layout;
    for (int i = 0; i < 100; ++i) layout += "<Window/>";
    EXPECT_EQ(archive->Read("xml/skin.xml"), layout);
    // Names match regardless of case, so all three spellings give the same 900-byte layout, nine
    // characters times 100.
    EXPECT_EQ(archive->Read("XML/SKIN.xml"), archive->Read("xml/Skin.XML"));
    EXPECT_EQ(archive->Read("plain.txt"), "stored as it is");
    EXPECT_EQ(archive->Read("empty.png"), "");
    // Folders, absent names and methods other than stored and deflated give nothing.
    EXPECT_EQ(archive->Read("xml/"), std::nullopt);
    EXPECT_EQ(archive->Read("missing.png"), std::nullopt);
    // other.bin is compressed with bzip2, a method the reader does not handle.
    EXPECT_EQ(archive->Read("other.bin"), std::nullopt);
}

TEST_F(ZipReaderTest, DamagedOrForeignBytesGiveNothingRatherThanWrongContent) {
    const std::string bytes = Sample();
    const size_t deflated = bytes.find("xml/Skin.XML") + 12;  // the first entry's data
    const size_t stored = bytes.find("stored as it is");
    ASSERT_NE(stored, std::string::npos);

    std::string changedStored = bytes;
    // Changing a stored byte keeps the length, so only a check of the content can reject it.
    changedStored[stored] = 'S';
    std::string changedDeflated = bytes;
    // Flipping a byte inside Skin.XML's compressed data must make Read fail rather than return
    // altered text.
    changedDeflated[deflated + 3] ^= 0x55;
    std::string encrypted = bytes;
    const size_t central = encrypted.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    // Offset 8 of a central directory record is its general-purpose flag field, and bit 0 there
    // marks the entry as encrypted.
    encrypted[central + 8] |= 1;  // the "encrypted" flag of the first entry, the folder
    encrypted[encrypted.find("PK\x01\x02", central + 4) + 8] |= 1;  // and of the layout
    struct Damage {
        const char* what;
        const std::string& bytes;
        const char* entry;
    };
    for (const Damage& d : {Damage{"stored byte changed", changedStored, "plain.txt"},
                            Damage{"deflated byte changed", changedDeflated, "xml/skin.xml"},
                            Damage{"marked encrypted", encrypted, "xml/skin.xml"}}) {
        // Open still succeeds for these three copies; only reading the damaged entry must fail.
        auto archive = ZipReader::Open(d.bytes);
        ASSERT_TRUE(archive) << d.what;
        EXPECT_EQ(archive->Read(d.entry), std::nullopt) << d.what;
    }

    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case unreadable[] = {
        {"empty", ""},
        {"not an archive", std::string(4096, 'Z')},
        {"the last byte cut", bytes.substr(0, bytes.size() - 1)},
        {"the directory cut", bytes.substr(0, central + 20) + bytes.substr(bytes.find("PK\x05\x06"))},
        {"only the end record", bytes.substr(bytes.find("PK\x05\x06"))},
    };
    for (const Case& c : unreadable) EXPECT_FALSE(ZipReader::Open(c.bytes)) << c.what;
}

// The build packs skins with CMake's own ZIP writer: every file of a skin folder comes back
// byte for byte.
TEST_F(ZipReaderTest, ReadsEverythingTheBuildPacks) {
    const std::string skin = std::string(ORVALIS_SOURCE_DIR) + "/skin";
    // Files are listed relative to the skin folder, sorted and packed as a ZIP. find -type f lists
    // files only, so no folder entries are written.
    auto packed = RunCommand("cd '" + skin + "' && cmake -E tar cf '" + (dir_ / "skin.zip") +
                             "' --format=zip -- $(find . -type f -printf '%P\\n' | sort) 2>&1");
    ASSERT_EQ(packed.status, 0) << packed.output;
    auto bytes = orvalis::platform::ReadWholeFile(dir_ / "skin.zip");
    ASSERT_TRUE(bytes);
    auto archive = ZipReader::Open(*bytes);
    ASSERT_TRUE(archive);
    auto files = RunCommand("cd '" + skin + "' && find . -type f -printf '%P\\n' | sort");
    size_t count = 0;
    size_t start = 0;
    // Each newline-ended line of the listing is one relative path. Its archive entry is compared
    // with the file on disk, both as optional strings.
    while (start < files.output.size()) {
        size_t end = files.output.find('\n', start);
        std::string name = files.output.substr(start, end - start);
        start = end + 1;
        ++count;
        EXPECT_EQ(archive->Read(name), orvalis::platform::ReadWholeFile(skin + "/" + name)) << name;
    }
    EXPECT_GT(count, 40u);
    // The archive holds exactly the listed files, and there must be more than 40 of them.
    EXPECT_EQ(archive->EntryCount(), count);
}

}  // namespace
}  // namespace DuiLib
