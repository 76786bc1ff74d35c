#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The program's small, forgiving XML reader and writer. Reading never stops at
// a fault: the tree keeps everything read, and the first error message (with
// line and column) is returned. Writing indents elements with tabs.

// One node: an element (it has a name), a text node (no name), or the
// document (no name; its children are the top-level nodes). Markup nodes are
// elements whose names begin with "?" (a declaration such as "?xml") or "!"
// ("!--" comment, "![CDATA[" character data, "!DOCTYPE"); their content is
// one text child.
struct XmlNode {
    std::optional<std::string> name;
    std::string text;
    bool preserveWhiteSpace = false;
    std::map<std::string, std::string> attributes;  // ordered by byte-wise comparison of the names
    std::vector<std::unique_ptr<XmlNode>> children;

    bool IsElement() const { return name.has_value(); }
};

// Reads and parses a file into document (which is emptied first). Returns the
// empty text on success, else "File does not exist: %s", "Not enough memory
// available to load %s", "Cannot open xml file: %s" or the first parse error.
std::string LoadDocument(XmlNode& document, const std::string& path);
// Parses text into document; returns the first parse error ("Ln %d, Col %d: ...") or empty.
std::string ParseDocument(XmlNode& document, std::string_view text);

// The first child element named exactly name, or nullptr.
XmlNode* FindChild(const XmlNode& node, const std::string& name);
std::string GetAttribute(const XmlNode& node, const std::string& name, const std::string& defaultValue);
void SetAttribute(XmlNode& node, const std::string& name, const std::string& value);
// Appends child at the end of node's children and returns it.
XmlNode& AddChild(XmlNode& node, std::unique_ptr<XmlNode> child);
void SetName(XmlNode& node, const std::string& name);

// The text of every top-level node at depth 0.
std::string FormatDocument(const XmlNode& document);
// Writes FormatDocument in one piece, replacing the file atomically. Returns
// success. Names that hold a character ending a name are written quoted; a
// document with an empty element or attribute name, or one longer than the
// reader takes (259 bytes), is refused (errno EINVAL), as it would not read back.
bool WriteDocument(const XmlNode& document, const std::string& path);

// The XML settings file "SharedSettings.xml" of the shared folder: each
// section a top-level element, each key a child element with the attribute
// "value". Read in full on every call.
std::string SharedSettingsPath();
// At most 259 bytes; the default when the file, section, key or value is missing.
std::string GetSharedSetting(const std::string& section, const std::string& key, const std::string& defaultValue);
// Sets the value (adding the section and key at the end when missing) and
// writes the whole document back. Nothing is written when another process
// holds the file's lock, or when the present file cannot be read or parsed
// cleanly (rewriting it would drop what could not be read). Returns whether it was written.
bool SetSharedSetting(const std::string& section, const std::string& key, const std::string& text);
