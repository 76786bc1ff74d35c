/*
 * Parses XML text into a tree of XmlNode objects and writes such trees back out as tab-indented
 * text, then builds a small settings store on top of that. A Parser walks the text once:
 * ParseContent gathers text and starts child elements, ParseElement reads attributes, and
 * ParseMarkup keeps comments, CDATA and DOCTYPE content as one raw text child. Only the first
 * error is kept, and parsing goes on after most faults, so a partly read tree comes back with the
 * message. Writing quotes names so they read back through the same token rule, and refuses trees
 * whose names could not. SetSharedSetting reads, edits and rewrites the settings file while
 * holding its lock; GetSharedSetting only reads it.
 */
#include "store/Xml.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/AtomicFile.h"
#include "store/DataLocations.h"

namespace {
// Name tokens longer than this are cut to this many bytes. Attribute values have no limit.
constexpr size_t kMaxTokenBytes = 259;
constexpr size_t kMaxMessageBytes = 259;
// An entity body may hold at most this many bytes before a ";" is required. "&" followed by 30
// letters therefore reports the missing-semicolon error.
constexpr size_t kMaxEntityBytes = 23;
// Deeper nesting is refused (with an error) rather than risking the stack.
constexpr int kMaxDepth = 1000;
// Files above 64 MiB are refused before reading, however much memory is free.
constexpr size_t kMaxFileBytes = 64u << 20;

template <typename... Args>
std::string Format(const char* format, const Args&... args) {
    // snprintf cuts the text to 1023 bytes, and the result is then cut again to kMaxMessageBytes,
    // so a long element name cannot make an error message grow without bound.
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, format, args...);
    std::string text = buffer;
    if (text.size() > kMaxMessageBytes) text.resize(kMaxMessageBytes);
    return text;
}

// CR needs no test here, because Peek and Read already turn every line break into LF.
bool IsLineSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Reads the whole text in one pass. position_, line_ and column_ advance only through Read, and
// error_ keeps the first message noted.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::string Parse(XmlNode& document) {
        ParseContent(document, 0);
        return error_;
    }

private:
    // Peek and Read index text_ directly, so every caller checks AtEnd first.
    bool AtEnd() const { return position_ >= text_.size(); }

    // The next character with line breaks read as LF, without taking it.
    char Peek() const { return text_[position_] == '\r' ? '\n' : text_[position_]; }

    // CR LF and LF CR each count as a single break: the partner byte is skipped. For "a\r\nb",
    // reading 'a' and then the break leaves position_ on 'b' with line_ 2 and column_ 1.
    char Read() {
        char c = text_[position_++];
        if (c == '\r' || c == '\n') {
            char pair = c == '\r' ? '\n' : '\r';
            if (position_ < text_.size() && text_[position_] == pair) ++position_;
            ++line_;
            column_ = 1;
            return '\n';
        }
        ++column_;
        return c;
    }

    void NoteError(const std::string& message) {
        // Later errors are dropped, so the message points at the first fault even though parsing
        // continues.
        if (error_.empty()) error_ = Format("Ln %d, Col %d: %s", line_, column_, message.c_str());
    }

    // After "&": the entity's text (nothing when it has no closing ";").
    std::string ReadEntity() {
        std::string body;
        while (!AtEnd() && body.size() < kMaxEntityBytes) {
            char c = Peek();
            if (c == ';' || c == ' ' || c == '\t' || c == '\n') break;
            body += Read();
        }
        // Reading stops at white space, at ";" or after 24 body bytes. Anything but ";" then is an
        // error, and the "&" and the bytes already read are lost from the text.
        if (AtEnd() || Peek() != ';') {
            NoteError(
                "Strings starting with an ampersand (&) must end with a semicolon (;). Either replace the '&' "
                "with '&amp;' or add a ';' at the end of the control string.");
            return "";
        }
        Read();
        if (body == "amp") return "&";
        if (body == "gt") return ">";
        if (body == "lt") return "<";
        if (body == "quot") return "\"";
        if (body == "apos") return "'";
        // A numeric reference yields one byte, the low 8 bits of the value. "&#65;" and "&#x41;"
        // both give 'A'.
        if (body.size() > 1 && body[0] == '#') {
            bool hex = body[1] == 'x';
            unsigned long value = std::strtoul(body.c_str() + (hex ? 2 : 1), nullptr, hex ? 16 : 10);
            return std::string(1, static_cast<char>(value & 0xFF));
        }
        // An unknown name such as "&foo;" yields a plain "&", and the name itself is dropped.
        return "&";
    }

    // A name token (limited to 259 bytes, ending early after "!--",
    // "!DOCTYPE" or "![CDATA[") or an attribute value (one leading space
    // skipped, no limit). Quotes enclose runs that may hold stop characters.
    std::string ReadToken(bool isValue) {
        if (isValue && !AtEnd() && Peek() == ' ') Read();
        std::string token;
        char quote = 0;
        while (!AtEnd()) {
            char c = Peek();
            if (quote == 0) {
                // Outside quotes, white space, "/", "=" and ">" end the token. Inside quotes, only
                // the matching quote does. So "a b"=… reads the name a b.
                if (IsLineSpace(c) || c == '/' || c == '=' || c == '>') break;
                if (c == '"' || c == '\'') {
                    quote = Read();
                    continue;
                }
            } else if (c == quote) {
                Read();
                quote = 0;
                continue;
            }
            Read();
            // Entities are decoded inside tokens too, so a quoted name written as "a&amp;b" reads
            // back as a&b.
            std::string piece = c == '&' ? ReadEntity() : std::string(1, c);
            for (char byte : piece)
                if (isValue || token.size() < kMaxTokenBytes) token += byte;
            // Stopping here lets "<!--x-->" yield the name "!--" and leaves "x-->" for
            // ParseMarkup, even without a space after the opener.
            if (!isValue && (token == "!--" || token == "!DOCTYPE" || token == "![CDATA[")) break;
        }
        return token;
    }

    // Unless whitespace is preserved, control bytes below 32 are stripped from both ends, but
    // spaces are kept. So "\n\tHi \n" becomes "Hi ". Nothing is added when nothing remains, and
    // pending is always cleared.
    static void AddPendingText(XmlNode& parent, std::string& pending) {
        std::string_view text = pending;
        if (!parent.preserveWhiteSpace) {
            while (!text.empty() && static_cast<unsigned char>(text.front()) < 32) text.remove_prefix(1);
            while (!text.empty() && static_cast<unsigned char>(text.back()) < 32) text.remove_suffix(1);
        }
        if (!text.empty()) {
            auto node = std::make_unique<XmlNode>();
            node->text = text;
            parent.children.push_back(std::move(node));
        }
        pending.clear();
    }

    // The content of an element (depth > 0) or of the document (depth 0).
    void ParseContent(XmlNode& parent, int depth) {
        std::string pending;
        for (;;) {
            // Running out of input inside an element is an error. At depth 0 it is the normal end
            // of the document.
            if (AtEnd()) {
                if (depth > 0)
                    NoteError(
                        Format("(EOF) Element <%s> should be terminated with </%s>. Check you have terminated "
                               "your element properly.",
                               parent.name->c_str(), parent.name->c_str()));
                break;
            }
            char c = Read();
            if (c != '<') {
                // Text is collected byte by byte, with entities decoded, until the next tag
                // flushes it as one text node.
                pending += c == '&' ? ReadEntity() : std::string(1, c);
                continue;
            }
            std::string name = ReadToken(false);
            if (!name.empty()) {
                AddPendingText(parent, pending);
                // position_ is moved to the end, so every enclosing level stops at its AtEnd
                // check. Their EOF errors are then dropped, because this message came first.
                if (depth >= kMaxDepth) {
                    NoteError(Format("Elements are nested deeper than %d levels.", kMaxDepth));
                    position_ = text_.size();
                    return;
                }
                auto child = std::make_unique<XmlNode>();
                child->name = name;
                child->preserveWhiteSpace = parent.preserveWhiteSpace;
                // The child is added to the tree before it is parsed, so the partial element stays
                // in the tree if parsing fails inside it.
                XmlNode& added = *parent.children.emplace_back(std::move(child));
                ParseElement(added, depth + 1);
                continue;
            }
            // An end tag always closes the current element, even when its name does not match. At
            // depth 0 it ends the whole parse, and any text after it is not read.
            if (!AtEnd() && Peek() == '/') {
                Read();
                std::string endName = ReadToken(false);
                if (depth == 0)
                    NoteError(Format("Misplaced </%s> which does not match a <%s>.", endName.c_str(), endName.c_str()));
                else if (endName != *parent.name)
                    NoteError(
                        Format("Element <%s> should be terminated with </%s>, was with %s. Check you have "
                               "terminated your element properly.",
                               parent.name->c_str(), parent.name->c_str(), endName.c_str()));
                while (!AtEnd() && Read() != '>') {
                }
                break;
            }
            // "<" followed by a space or "=" gives an empty name. The current level then ends, and
            // its parent's loop carries on from there.
            NoteError("Misplaced < without name. Use &lt; instead of < if appropriate.");
            break;
        }
        AddPendingText(parent, pending);
    }

    void ParseElement(XmlNode& element, int depth) {
        const std::string& name = *element.name;
        // The caller only passes non-empty names, so name[0] is valid.
        if (name[0] == '!') {
            ParseMarkup(element);
            return;
        }
        bool empty = false;
        for (;;) {
            if (AtEnd()) {
                NoteError(Format("Tag <%s> does not have a closing '>'", name.c_str()));
                return;
            }
            char c = Peek();
            // Each branch consumes at least one character, and ReadAttribute also consumes the "="
            // that an empty token leaves behind, so the loop always moves forward.
            if (IsLineSpace(c)) {
                Read();
            } else if (c == '/') {
                Read();
                empty = true;
            } else if (c == '>') {
                Read();
                // "<?xml?>": the name token took the closing "?".
                if (name.size() > 1 && name[0] == '?' && name.back() == '?') element.name->pop_back();
                // "/>" and "<?...>" elements take no content, so the text that follows them
                // belongs to the parent.
                if (!empty && name[0] != '?') ParseContent(element, depth);
                return;
            } else {
                ReadAttribute(element);
            }
        }
    }

    void ReadAttribute(XmlNode& element) {
        std::string attribute = ReadToken(false);
        // Allows one space before "=", as in a ="1". Without it, the "=" would begin a nameless
        // attribute.
        if (!AtEnd() && Peek() == ' ' && position_ + 1 < text_.size() && text_[position_ + 1] == '=') Read();
        std::string value;
        if (!AtEnd() && Peek() == '=') {
            Read();
            value = ReadToken(true);
            // In <?xml version="1.0"?>, the "?" after the closing quote joins the value as "1.0?",
            // so it is removed when ">" comes next.
            if (!AtEnd() && Peek() == '>' && !value.empty() && value.back() == '?') value.pop_back();
        }
        // Any value of xml:space, in any case, turns on whitespace keeping for this element and
        // its later children, and the attribute itself is not stored. Attributes with empty names
        // are discarded.
        if (strcasecmp(attribute.c_str(), "xml:space") == 0)
            element.preserveWhiteSpace = true;
        else if (!attribute.empty())
            element.attributes[attribute] = value;
    }

    // The content of "<!...": up to "]]>", "-->" or ">" (for "!DOCTYPE" not inside [ ]).
    void ParseMarkup(XmlNode& element) {
        const std::string& name = *element.name;
        // In a DOCTYPE, a ">" inside [ ] does not end it, so "<!DOCTYPE x [<!ENTITY y>]>" is read
        // in full.
        std::string closing = name == "![CDATA[" ? "]]>" : name == "!--" ? "-->" : ">";
        bool doctype = name == "!DOCTYPE";
        int bracketDepth = 0;
        std::string content;
        for (;;) {
            if (AtEnd()) {
                NoteError(
                    Format("(EOF) Element <%s> should be terminated with </%s>. Check you have terminated your "
                           "element properly.",
                           name.c_str(), name.c_str()));
                break;
            }
            char c = Read();
            content += c;
            if (doctype && c == '[') ++bracketDepth;
            if (doctype && c == ']' && bracketDepth > 0) --bracketDepth;
            // The closing mark is matched at the end of the collected text and then cut off, so
            // "<!-- a -->" stores " a ".
            if (bracketDepth == 0 && content.size() >= closing.size() &&
                content.compare(content.size() - closing.size(), closing.size(), closing) == 0) {
                content.resize(content.size() - closing.size());
                break;
            }
        }
        auto text = std::make_unique<XmlNode>();
        text->text = std::move(content);
        element.children.push_back(std::move(text));
    }

    std::string_view text_;
    size_t position_ = 0;
    int line_ = 1;
    int column_ = 1;
    std::string error_;
};

// Escaped text with every line break (CR, LF, CR LF, LF CR) as one LF.
std::string Escape(std::string_view text) {
    std::string escaped;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
            // The single quote is left as it is, because the writer always puts values in double
            // quotes.
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\r':
            case '\n':
                escaped += '\n';
                // A CR or LF directly followed by the other byte is written as one LF. "\n\n"
                // stays as two.
                if (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n') && text[i + 1] != c) ++i;
                break;
            default: escaped += c;
        }
    }
    return escaped;
}

bool WritesAnything(const XmlNode& node) {
    // Text holding only white space is not written, so a tree read without whitespace keeping is
    // not padded on rewrite.
    return node.IsElement() || node.text.find_first_not_of(" \t\r\n") != std::string::npos;
}

const char* ClosingMark(const std::string& name) {
    // Callers must pass a non-empty name, because name[0] is read.
    if (name[0] == '?') return "?>";
    if (name == "!--") return "-->";
    if (name == "![CDATA[") return "]]>";
    if (name[0] == '!') return ">";
    return "/>";
}

// A name as the reader's token rule reads it back: one holding a character
// that ends a token (white space, "/", "=", ">", a quote) or an "&" is written
// in double quotes, with "&" and the double quote as entities.
std::string NameText(const std::string& name) {
    // Example: the name a b is written as "a b", and x"y as "x&quot;y". ReadToken strips the
    // quotes and decodes the entity on reading.
    if (name.find_first_of(" \t\n/=>\"'&") == std::string::npos) return name;
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '&')
            quoted += "&amp;";
        else if (c == '"')
            quoted += "&quot;";
        else
            quoted += c;
    }
    return quoted + '"';
}

// Whether every element and attribute name can be written so that it reads
// back: not empty and within the reader's token limit.
bool HasWritableNames(const XmlNode& node) {
    auto writable = [](const std::string& name) { return !name.empty() && name.size() <= kMaxTokenBytes; };
    if (node.IsElement() && !writable(*node.name)) return false;
    for (const auto& attribute : node.attributes)
        if (!writable(attribute.first)) return false;
    for (const auto& child : node.children)
        if (!HasWritableNames(*child)) return false;
    return true;
}

void FormatNode(const XmlNode& node, int depth, std::string& out) {
    if (!node.IsElement()) {
        if (WritesAnything(node)) out += Escape(node.text);
        return;
    }
    const std::string& name = *node.name;
    // Markup elements starting with "!" write their text children raw, so "--" or "]]>" inside
    // them is not escaped.
    out.append(depth, '\t');
    out += '<';
    const bool markup = !name.empty() && (name[0] == '!' || name[0] == '?');
    out += markup ? name : NameText(name);
    if (!name.empty() && name[0] == '!') {
        for (const auto& child : node.children) out += child->text;
        out += ClosingMark(name);
        out += '\n';
        return;
    }
    bool declaration = name == "?xml";
    if (declaration) {
        // The declaration puts version first, before the other attributes in map order. The loop
        // below skips version in any letter case so it is not written twice.
        if (auto version = node.attributes.find("version"); version != node.attributes.end())
            out += " version=\"" + Escape(version->second) + "\"";
    }
    for (const auto& [attribute, value] : node.attributes) {
        if (declaration && strcasecmp(attribute.c_str(), "version") == 0) continue;
        out += ' ' + NameText(attribute) + "=\"" + Escape(value) + '"';
    }
    // Whitespace-only children count as nothing, so such an element closes with "/>". Text-only
    // children stay on the same line, as in <a>x</a>. Any child element puts each child on its own
    // line, with a tab indent per level.
    bool anyWrites = false, anyElement = false;
    for (const auto& child : node.children) {
        anyWrites = anyWrites || WritesAnything(*child);
        anyElement = anyElement || child->IsElement();
    }
    if (!anyWrites) {
        // ClosingMark reads name[0], so an empty name takes "/>" directly.
        out += name.empty() ? "/>" : ClosingMark(name);
        out += '\n';
        return;
    }
    out += '>';
    if (anyElement) out += '\n';
    for (const auto& child : node.children) FormatNode(*child, depth + 1, out);
    if (anyElement) out.append(depth, '\t');
    out += "</" + (markup ? name : NameText(name)) + ">\n";
}

std::string AvailableMemoryCheck(const std::string& path, off_t size) {
    long pages = sysconf(_SC_AVPHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    unsigned long long available = pages > 0 && pageSize > 0 ? static_cast<unsigned long long>(pages) * pageSize : 0;
    // Parsing is allowed about 20 bytes of free physical memory per file byte: a 10 MB file needs
    // 200 MB. When sysconf cannot tell, only the 64 MiB limit applies.
    auto needed = static_cast<unsigned long long>(size) * 20;
    if (static_cast<unsigned long long>(size) > kMaxFileBytes || (available > 0 && needed > available))
        return Format("Not enough memory available to load %s", path.c_str());
    return "";
}
}  // namespace

std::string ParseDocument(XmlNode& document, std::string_view text) {
    // The tree is emptied first, so a failed parse never leaves nodes from an earlier document.
    document = XmlNode();
    return Parser(text).Parse(document);
}

std::string LoadDocument(XmlNode& document, const std::string& path) {
    document = XmlNode();
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        // Only a missing file gets its own message. Every other stat failure reads as "cannot
        // open".
        if (errno == ENOENT) return Format("File does not exist: %s", path.c_str());
        return Format("Cannot open xml file: %s", path.c_str());
    }
    // The size check runs before any read, so a file too large is refused without loading it.
    if (std::string tooBig = AvailableMemoryCheck(path, info.st_size); !tooBig.empty()) return tooBig;
    std::string content;
    if (!ReadWholeFile(path, content, kMaxFileBytes)) return Format("Cannot open xml file: %s", path.c_str());
    return ParseDocument(document, content);
}

XmlNode* FindChild(const XmlNode& node, const std::string& name) {
    for (const auto& child : node.children)
        if (child->IsElement() && *child->name == name) return child.get();
    return nullptr;
}

std::string GetAttribute(const XmlNode& node, const std::string& name, const std::string& defaultValue) {
    auto found = node.attributes.find(name);
    return found == node.attributes.end() ? defaultValue : found->second;
}

void SetAttribute(XmlNode& node, const std::string& name, const std::string& value) { node.attributes[name] = value; }

XmlNode& AddChild(XmlNode& node, std::unique_ptr<XmlNode> child) {
    return *node.children.emplace_back(std::move(child));
}

void SetName(XmlNode& node, const std::string& name) { node.name = name; }

std::string FormatDocument(const XmlNode& document) {
    std::string out;
    for (const auto& node : document.children) FormatNode(*node, 0, out);
    return out;
}

bool WriteDocument(const XmlNode& document, const std::string& path) {
    // A document that would not read back as it is is not written.
    if (!HasWritableNames(document)) {
        errno = EINVAL;
        return false;
    }
    return ReplaceFileAtomically(path, FormatDocument(document), kPrivateFileMode);
}

// ---------------------------------------------------------------------------
// SharedSettings.xml

std::string SharedSettingsPath() { return JoinPath(SharedFolder(), "SharedSettings.xml"); }

std::string GetSharedSetting(const std::string& section, const std::string& key, const std::string& defaultValue) {
    XmlNode document;
    // Even when parsing fails, the partial tree is searched, so values read before the fault are
    // still returned.
    LoadDocument(document, SharedSettingsPath());  // its message goes nowhere: the default serves
    const XmlNode* sectionNode = FindChild(document, section);
    const XmlNode* keyNode = sectionNode ? FindChild(*sectionNode, key) : nullptr;
    if (!keyNode || !keyNode->attributes.count("value")) return defaultValue;
    std::string value = GetAttribute(*keyNode, "value", defaultValue);
    // The value is cut to kMaxPathBytes bytes.
    if (value.size() > kMaxPathBytes) value.resize(kMaxPathBytes);
    return value;
}

namespace {
// Finds the first element of that name or appends a new one, so repeated calls never add
// duplicates.
XmlNode& ChildElement(XmlNode& parent, const std::string& name) {
    if (XmlNode* found = FindChild(parent, name)) return *found;
    auto child = std::make_unique<XmlNode>();
    child->name = name;
    return AddChild(parent, std::move(child));
}
}  // namespace

bool SetSharedSetting(const std::string& section, const std::string& key, const std::string& text) {
    std::string path = SharedSettingsPath();
    MakeFolders(SharedFolder(), kPrivateFolderMode);
    // The lock is taken at once or not at all (a budget of 0): a holder means someone else is writing.
    bool locked = false;
    // The flags include O_CREAT, so the file is created here when it does not exist yet.
    int fd = OpenAndLockCurrent(path, O_RDWR | O_CREAT, kPrivateFileMode, LockKind::Exclusive, 0, &locked);
    if (fd < 0) return false;
    if (!locked) {
        close(fd);
        return false;
    }

    std::string content;
    XmlNode document;
    // An empty or new file parses cleanly to an empty document, so the first setting creates the
    // file with one section and one key. A file holding a parse error is left untouched.
    bool readable = ReadAll(fd, content, kMaxFileBytes) && ParseDocument(document, content).empty();
    bool written = false;
    if (readable) {
        SetAttribute(ChildElement(ChildElement(document, section), key), "value", text);
        written = WriteDocument(document, path);
    }
    // The descriptor stays open until the write is done, so the lock is held throughout the
    // rewrite.
    close(fd);
    return written;
}
