#pragma once

#include <QString>
#include <memory>

namespace FileSystem {

// True when a file name matches a wildcard pattern as the platform's listing
// matches it: without regard to case, "*" any run of characters, "?" one
// character; "*.*" and "*" match every name (also one without a dot),
// "name.*" also matches "name", "*." matches only names without a dot, and a
// "?" before a dot or at the end may match nothing ("GAME?.ATR" matches
// "GAME.ATR").
bool matchesPattern(const QString& name, const QString& pattern);

// The same pattern prepared once, for testing many names.
class Pattern {
public:
    explicit Pattern(const QString& pattern);
    ~Pattern();
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;
    bool matches(const QString& name) const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
};

// True when the text holds "*" or "?".
bool hasWildcards(const QString& text);

}  // namespace FileSystem
