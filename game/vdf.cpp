#include "game/vdf.hpp"

#include "platform/ascii.hpp"

namespace yp::vdf {

namespace {

// Steam's own files nest three or four deep; anything near this is not one of them, and the
// bound keeps the recursion safe on hostile input.
constexpr int kMaxDepth = 64;

enum class Tok { End, Open, Close, Text, Bad };

class Lexer {
public:
    explicit Lexer(std::string_view text) : s_(text) {}

    // The next token; a Text token's string is in text().
    Tok next() {
        for (;;) {
            while (pos_ < s_.size() && isSpace(s_[pos_])) ++pos_;
            if (pos_ + 1 < s_.size() && s_[pos_] == '/' && s_[pos_ + 1] == '/') {
                while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
                continue;
            }
            break;
        }
        if (pos_ >= s_.size()) return Tok::End;
        const char c = s_[pos_];
        if (c == '{') { ++pos_; return Tok::Open; }
        if (c == '}') { ++pos_; return Tok::Close; }
        text_.clear();
        if (c == '"') return quoted();
        while (pos_ < s_.size() && !isSpace(s_[pos_]) && s_[pos_] != '{' && s_[pos_] != '}' && s_[pos_] != '"')
            text_ += s_[pos_++];
        return Tok::Text;
    }
    const std::string& text() const { return text_; }
    // A bare "[$WIN32]"-style condition after a value: it qualifies the pair, it is not a key.
    bool atCondition() {
        std::size_t p = pos_;
        while (p < s_.size() && (s_[p] == ' ' || s_[p] == '\t')) ++p;
        if (p < s_.size() && s_[p] == '[') {
            while (p < s_.size() && s_[p] != ']' && s_[p] != '\n') ++p;
            if (p < s_.size() && s_[p] == ']') { pos_ = p + 1; return true; }
        }
        return false;
    }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

    Tok quoted() {
        ++pos_;
        while (pos_ < s_.size()) {
            const char c = s_[pos_++];
            if (c == '"') return Tok::Text;
            if (c == '\\' && pos_ < s_.size()) {
                const char e = s_[pos_++];
                switch (e) {
                case 'n': text_ += '\n'; break;
                case 't': text_ += '\t'; break;
                case '\\': text_ += '\\'; break;
                case '"': text_ += '"'; break;
                // Anything else is a Windows path's backslash followed by a letter: kept as written.
                default: text_ += '\\'; text_ += e; break;
                }
                continue;
            }
            text_ += c;
        }
        return Tok::Bad;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    std::string text_;
};

// Reads pairs into `block` up to its closing brace (or the end of the text at the top level).
bool readPairs(Lexer& lex, Node& block, int depth, bool topLevel) {
    if (depth > kMaxDepth) return false;
    for (;;) {
        Tok t = lex.next();
        if (t == Tok::End) return topLevel;
        if (t == Tok::Close) return !topLevel;
        if (t != Tok::Text) return false;
        Node node;
        node.key = lex.text();
        lex.atCondition();
        t = lex.next();
        if (t == Tok::Text) {
            node.value = lex.text();
            lex.atCondition();
        } else if (t == Tok::Open) {
            node.isBlock = true;
            if (!readPairs(lex, node, depth + 1, false)) return false;
        } else {
            return false;
        }
        block.children.push_back(std::move(node));
    }
}

} // namespace

std::optional<Node> parse(std::string_view text) {
    // A UTF-8 byte-order mark is not part of the first key.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    Lexer lex(text);
    Node root;
    root.isBlock = true;
    if (!readPairs(lex, root, 0, true)) return std::nullopt;
    return root;
}

const Node* child(const Node& block, std::string_view key) {
    for (const Node& n : block.children)
        if (equalsIgnoringCase(n.key, key)) return &n;
    return nullptr;
}

std::optional<std::string> valueOf(const Node& block, std::string_view key) {
    const Node* n = child(block, key);
    if (!n || n->isBlock) return std::nullopt;
    return n->value;
}

} // namespace yp::vdf
