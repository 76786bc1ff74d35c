/*
 * Tests the XML store. ParseDocument fills an XmlNode tree from text and returns an empty string
 * or the first error with its line and column, and FormatDocument writes a tree back in a fixed
 * layout. LoadDocument and WriteDocument do the same for files. The helpers below parse and then
 * format, add a named child, or return just the error. The last tests cover shared settings,
 * stored as section elements holding key elements with a value attribute and written under a file
 * lock.
 */
#include "store/Xml.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "store/DataLocations.h"
#include "support/TempHome.h"

namespace {
// Parses and formats in one step, passing the error out when asked. The tree is formatted even
// after an error, so partial trees are covered too.
std::string RoundTrip(const std::string& text, std::string* error = nullptr) {
    XmlNode document;
    std::string message = ParseDocument(document, text);
    if (error) *error = message;
    return FormatDocument(document);
}

// A new element of the given name under parent.
XmlNode& SetNamed(XmlNode& parent, const std::string& name) {
    XmlNode& child = AddChild(parent, std::make_unique<XmlNode>());
    SetName(child, name);
    return child;
}

// Returns only the parse message; an empty string means no error.
std::string ErrorOf(const std::string& text) {
    XmlNode document;
    return ParseDocument(document, text);
}
}  // namespace

// Formatting drops CR, indents children with tabs, writes every attribute value in double quotes
// and puts each top-level node on its own line. The declaration and the comment are kept as nodes
// named ?xml and !--.
TEST(Xml, DeclarationCommentAndTwoTopLevelElementsRoundTrip) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- settings -->\n"
        "<Distributor>\n  <URL value=\"http://example.com/\"/>\n</Distributor>\n<Software><Installer "
        "value='x'/></Software>\n";
    XmlNode document;
    ASSERT_EQ(ParseDocument(document, text), "");
    ASSERT_EQ(document.children.size(), 4u);
    EXPECT_EQ(*document.children[0]->name, "?xml");
    EXPECT_EQ(GetAttribute(*document.children[0], "version", ""), "1.0");
    EXPECT_EQ(GetAttribute(*document.children[0], "encoding", ""), "UTF-8");
    EXPECT_EQ(*document.children[1]->name, "!--");
    EXPECT_EQ(FormatDocument(document),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- settings -->\n"
              "<Distributor>\n\t<URL value=\"http://example.com/\"/>\n</Distributor>\n"
              "<Software>\n\t<Installer value=\"x\"/>\n</Software>\n");
}

// Known entities and numeric references are decoded, and an unknown entity leaves a bare
// ampersand. On writing, & and > in text are escaped again, while the apostrophe is written as is.
TEST(Xml, EntitiesInValuesAndText) {
    XmlNode document;
    ASSERT_EQ(ParseDocument(document, "<a v=\"&lt;&amp;&quot;\">x &unknown; &#65;&#x42;&#321;&apos;&gt;</a>"), "");
    const XmlNode& a = *document.children[0];
    EXPECT_EQ(GetAttribute(a, "v", ""), "<&\"");
    EXPECT_EQ(a.children[0]->text, "x & AB\x41'>");  // 321 keeps its low 8 bits: 65
    EXPECT_EQ(FormatDocument(document),
              "<a v=\"&lt;&amp;&quot;\">x &amp; AB"
              "A'&gt;</a>\n");
}

// Attributes are written sorted by name, and unquoted values are accepted. Of the two differently
// cased version attributes, only version="1.0" is written. Mixed text and elements give the odd
// layout shown, and every line-end form becomes LF.
TEST(Xml, WhiteSpaceTextAndMarkup) {
    const std::pair<std::string, std::string> cases[] = {
        {"<a>  \n\t </a>", "<a/>\n"},                                   // only white space: an empty element
        {"<a>\n\thello world\n</a>", "<a>hello world</a>\n"},           // bytes below 32 trimmed, spaces kept
        {"<a xml:space=\"preserve\">\n x \n</a>", "<a>\n x \n</a>\n"},  // kept, and not stored as an attribute
        {"<a><![CDATA[1 < 2 & 3]]></a>", "<a>\n\t<![CDATA[1 < 2 & 3]]>\n</a>\n"},
        {"<!DOCTYPE d [<!ENTITY e \"v\">]><d/>", "<!DOCTYPE d [<!ENTITY e \"v\">]>\n<d/>\n"},
        {"<a>x<b/>y</a>", "<a>\nx\t<b/>\ny</a>\n"},
        {"<a>line\r\nbreak\n\rthird\rfourth</a>", "<a>line\nbreak\nthird\nfourth</a>\n"},
        {"<a z='1' b = \"2\" m=3/>", "<a b=\"2\" m=\"3\" z=\"1\"/>\n"},
        {"<?xml?><r/>", "<?xml?>\n<r/>\n"},
        {"<?xml VERSION='1.1' version='1.0'?>", "<?xml version=\"1.0\"?>\n"},
    };
    for (const auto& [text, written] : cases) {
        std::string error;
        EXPECT_EQ(RoundTrip(text, &error), written) << text;
        EXPECT_EQ(error, "") << text;
    }
}

// Only the first error is returned. The last call shows that a later start tag does not replace
// it. At the end of input the position is that after the last byte, so Ln 4, Col 1 after the final
// newline.
TEST(Xml, ErrorsCarryLineAndColumnAndOnlyTheFirstIsKept) {
    const std::pair<std::string, std::string> cases[] = {
        {"<a>\n<b>\n</b>\n",
         "Ln 4, Col 1: (EOF) Element <a> should be terminated with </a>. Check you have terminated your element "
         "properly."},
        {"<a></b>",
         "Ln 1, Col 7: Element <a> should be terminated with </a>, was with b. Check you have terminated your "
         "element properly."},
        {"</x>", "Ln 1, Col 4: Misplaced </x> which does not match a <x>."},
        {"<a>< b</a>", "Ln 1, Col 5: Misplaced < without name. Use &lt; instead of < if appropriate."},
        {"<a>&amp b</a>",
         "Ln 1, Col 8: Strings starting with an ampersand (&) must end with a semicolon (;). Either replace the '&' "
         "with '&amp;' or add a ';' at the end of the control string."},
        {"<a b=\"1\"", "Ln 1, Col 9: Tag <a> does not have a closing '>'"},
        {"<!-- open",
         "Ln 1, Col 10: (EOF) Element <!--> should be terminated with </!-->. Check you have "
         "terminated your element properly."},
    };
    for (const auto& [text, error] : cases) EXPECT_EQ(ErrorOf(text), error) << text;
    EXPECT_EQ(ErrorOf("</x><a>"), "Ln 1, Col 4: Misplaced </x> which does not match a <x>.");
}

// Nodes read before the input ends stay in the tree: a, its empty b with attribute v, and c with
// its text. FindChild returns null for an absent name.
TEST(Xml, TreeKeepsWhatWasReadBeforeAFault) {
    XmlNode document;
    ParseDocument(document, "<a><b v='1'/><c>text");
    ASSERT_EQ(document.children.size(), 1u);
    const XmlNode& a = *document.children[0];
    ASSERT_EQ(a.children.size(), 2u);
    EXPECT_EQ(GetAttribute(*FindChild(a, "b"), "v", ""), "1");
    EXPECT_EQ(FindChild(a, "c")->children[0]->text, "text");
    EXPECT_EQ(FindChild(a, "missing"), nullptr);
}

TEST(Xml, HostileInputNeverCrashes) {
    std::string sample =
        "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"b\">]><!-- c --><r a='&lt;' b=\"&#x41;\">"
        "t&amp;<![CDATA[<&>]]><e/></r>";
    // Parses every prefix of a sample that uses each construct; errors are ignored, and the test
    // passes if nothing crashes.
    for (size_t cut = 0; cut <= sample.size(); ++cut) RoundTrip(sample.substr(0, cut));  // every truncation

    // The explicit length 22 keeps the NUL bytes inside the string; they are accepted in a value
    // and in text without error.
    std::string withNul = std::string("<a v=\"x\0y\">\0text\0</a>", 22);
    EXPECT_EQ(ErrorOf(withNul), "");

    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<d>";
    // 100,000 unclosed elements must stop with the nesting-depth message.
    EXPECT_NE(ErrorOf(deep).find("nested deeper"), std::string::npos);

    std::string longName(5000, 'n');
    XmlNode document;
    // The element and attribute names are cut to 259 bytes.
    ParseDocument(document, "<" + longName + " " + longName + "='" + longName + "'/>");
    EXPECT_EQ(document.children[0]->name->size(), 259u);
    EXPECT_EQ(document.children[0]->attributes.begin()->second.size(), 5000u);  // values are not cut
    // An entity name is collected for at most 23 bytes.
    EXPECT_NE(ErrorOf("&" + std::string(100, 'x') + ";").find("ampersand"), std::string::npos);
    // With 22 name bytes the semicolon is still found, so no error is reported.
    EXPECT_EQ(ErrorOf("&" + std::string(22, 'x') + ";"), "");
}

TEST(Xml, EverythingWrittenReadsBack) {
    // Names holding characters that end a name are written quoted.
    for (const std::string name : {">", "a b", "x/y", "k=v", "q\"uote", "it's", "a&b", "tab\tname"}) {
        XmlNode document;
        XmlNode& element = SetNamed(document, name);
        SetAttribute(element, name, "v");
        AddChild(element, std::make_unique<XmlNode>()).text = "t";
        const std::string written = FormatDocument(document);
        XmlNode read;
        ASSERT_EQ(ParseDocument(read, written), "") << written;
        ASSERT_EQ(read.children.size(), 1u) << written;
        EXPECT_EQ(*read.children[0]->name, name) << written;
        EXPECT_EQ(GetAttribute(*read.children[0], name, ""), "v") << written;
        EXPECT_EQ(FormatDocument(read), written);
    }
    // A quoted name holding > reads and writes back unchanged.
    EXPECT_EQ(RoundTrip("<\">\"/>"), "<\">\"/>\n");

    // Names that cannot be written so are refused rather than written wrong.
    TempHome home;
    const std::string path = home.Path() + "/names.xml";
    // Empty names and names over 259 bytes make WriteDocument return false, and the file is never
    // created.
    for (const std::string& name : {std::string(), std::string(300, 'n')}) {
        XmlNode document;
        SetNamed(document, name);
        EXPECT_FALSE(WriteDocument(document, path)) << name.size();
        XmlNode attributes;
        SetAttribute(SetNamed(attributes, "e"), name, "v");
        EXPECT_FALSE(WriteDocument(attributes, path)) << name.size();
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(XmlFile, LoadMessages) {
    TempHome home;
    XmlNode document;
    std::string missing = home.Path() + "/none.xml";
    // Each LoadDocument failure has its own message ending in the path.
    EXPECT_EQ(LoadDocument(document, missing), "File does not exist: " + missing);
    // Tests run as root, so permission bits cannot make a file unreadable: a folder can't be read as one.
    EXPECT_EQ(LoadDocument(document, home.Path()), "Cannot open xml file: " + home.Path());
    std::string huge = home.Path() + "/huge.xml";
    ASSERT_TRUE(WriteFileBytes(huge, ""));
    // A sparse file of 100 MiB is refused as too large and leaves the tree empty.
    ASSERT_EQ(truncate(huge.c_str(), 100 << 20), 0);  // sparse
    EXPECT_EQ(LoadDocument(document, huge), "Not enough memory available to load " + huge);
    EXPECT_TRUE(document.children.empty());

    std::string good = home.Path() + "/good.xml";
    ASSERT_TRUE(WriteFileBytes(good, "<a/>"));
    EXPECT_EQ(LoadDocument(document, good), "");
    SetAttribute(*document.children[0], "k", "v");
    // Writing replaces the file with the formatted tree.
    ASSERT_TRUE(WriteDocument(document, good));
    EXPECT_EQ(ReadFileBytes(good), "<a k=\"v\"/>\n");
}

// A setting is the value attribute of a key element under a section element. Values are escaped on
// write and unescaped on read, values over 259 bytes are cut, and an absent section or key gives
// the default.
TEST(SharedSettings, WrittenAsSectionsAndKeysAndReadBack) {
    TempHome home;
    EXPECT_EQ(GetSharedSetting("Distributor", "URL", "none"), "none");
    ASSERT_TRUE(SetSharedSetting("Distributor", "URL", "http://example.com/?a=1&b=\"2\""));
    EXPECT_EQ(ReadFileBytes(SharedSettingsPath()),
              "<Distributor>\n\t<URL value=\"http://example.com/?a=1&amp;b=&quot;2&quot;\"/>\n</Distributor>\n");
    EXPECT_EQ(GetSharedSetting("Distributor", "URL", ""), "http://example.com/?a=1&b=\"2\"");

    ASSERT_TRUE(SetSharedSetting("ComponentVersions", "Help", "3"));
    ASSERT_TRUE(SetSharedSetting("Distributor", "URL", "changed"));
    ASSERT_TRUE(SetSharedSetting("Distributor", "Name", std::string(300, 'n')));
    EXPECT_EQ(GetSharedSetting("Distributor", "URL", ""), "changed");
    EXPECT_EQ(GetSharedSetting("ComponentVersions", "Help", ""), "3");
    EXPECT_EQ(GetSharedSetting("Distributor", "Name", "").size(), 259u);
    EXPECT_EQ(GetSharedSetting("distributor", "URL", "exact"), "exact");  // names compare exactly
    EXPECT_EQ(GetSharedSetting("Distributor", "Missing", "d"), "d");
}

TEST(SharedSettings, NothingWrittenWhileLockedOrWhenTheFileIsDamaged) {
    TempHome home;
    ASSERT_TRUE(SetSharedSetting("Software", "Installer", "1"));
    std::string before = ReadFileBytes(SharedSettingsPath());

    // Two pipes order the steps: the child writes to ready once it holds the exclusive flock, and
    // keeps the lock until the parent writes to release.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(SharedSettingsPath().c_str(), O_RDWR);
        flock(fd, LOCK_EX);
        char c = 1;
        (void)!write(ready[1], &c, 1);
        (void)!read(release[0], &c, 1);
        _exit(0);
    }
    char c = 0;
    // Waits until the child holds the lock.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    // While another process holds the lock, SetSharedSetting fails, and the bytes checked
    // afterwards must be unchanged.
    EXPECT_FALSE(SetSharedSetting("Software", "Installer", "2"));
    (void)!write(release[1], &c, 1);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(ReadFileBytes(SharedSettingsPath()), before);

    // A file cut off inside a tag still gives the settings read before the fault, but a write to
    // it is refused, so the damaged bytes stay as they were.
    std::string damaged = "<Software><Installer value=\"1\"/><Other value='keep'/";
    ASSERT_TRUE(WriteFileBytes(SharedSettingsPath(), damaged));
    EXPECT_EQ(GetSharedSetting("Software", "Installer", ""), "1");  // read leniently
    EXPECT_FALSE(SetSharedSetting("Software", "Installer", "2"));
    EXPECT_EQ(ReadFileBytes(SharedSettingsPath()), damaged);
}
