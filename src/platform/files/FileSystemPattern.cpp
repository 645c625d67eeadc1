#include "platform/files/FileSystemPattern.h"

#include <vector>

namespace FileSystem {
namespace {

// The pattern is first turned into tokens the way the platform does before
// matching: a "*" followed by "." may not run past the name's last dot, a "."
// followed by a wildcard or ending the pattern also matches the end of the
// name, and every "?" may match nothing at a dot or at the end.
enum class Kind { Literal, Star, StarToLastDot, QuestionMark, Dot };

struct Token {
    Kind kind;
    QChar ch;
};

std::vector<Token> tokenize(const QString& pattern) {
    std::vector<Token> tokens;
    tokens.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        const QChar next = i + 1 < pattern.size() ? pattern.at(i + 1) : QChar();
        if (c == QLatin1Char('*'))
            tokens.push_back({next == QLatin1Char('.') ? Kind::StarToLastDot : Kind::Star, c});
        else if (c == QLatin1Char('?'))
            tokens.push_back({Kind::QuestionMark, c});
        else if (c == QLatin1Char('.') &&
                 (next.isNull() || next == QLatin1Char('*') || next == QLatin1Char('?')))
            tokens.push_back({Kind::Dot, c});
        else
            tokens.push_back({Kind::Literal, c.toCaseFolded()});
    }
    return tokens;
}

// Matching by memoised recursion over (token, character) positions: linear
// in their product, whatever the number of stars.
class Matcher {
public:
    Matcher(const QString& name, const std::vector<Token>& tokens)
        : name_(name.toCaseFolded()),
          tokens_(tokens),
          lastDot_(name_.lastIndexOf(QLatin1Char('.'))),
          width_(name_.size() + 1),
          memo_((tokens_.size() + 1) * width_, Unknown) {}

    bool match(size_t t, qsizetype n) {
        char& seen = memo_[t * width_ + n];
        if (seen == Unknown) seen = compute(t, n) ? Yes : No;
        return seen == Yes;
    }

private:
    enum : char { Unknown, Yes, No };

    bool compute(size_t t, qsizetype n) {
        const bool atEnd = n == name_.size();
        if (t == tokens_.size()) return atEnd;
        const Token& token = tokens_[t];
        switch (token.kind) {
            case Kind::Literal:
                return !atEnd && name_.at(n) == token.ch && match(t + 1, n + 1);
            case Kind::Star:
                return match(t + 1, n) || (!atEnd && match(t, n + 1));
            case Kind::StarToLastDot:
                return match(t + 1, n) || (!atEnd && n != lastDot_ && match(t, n + 1));
            case Kind::QuestionMark:
                if (atEnd || name_.at(n) == QLatin1Char('.')) {
                    size_t after = t;
                    while (after < tokens_.size() && tokens_[after].kind == Kind::QuestionMark) ++after;
                    return match(after, n);
                }
                return match(t + 1, n + 1);
            case Kind::Dot:
                if (atEnd) return match(t + 1, n);
                return name_.at(n) == QLatin1Char('.') && match(t + 1, n + 1);
        }
        return false;
    }

    QString name_;
    const std::vector<Token>& tokens_;
    qsizetype lastDot_;
    size_t width_;
    std::vector<char> memo_;
};

}  // namespace

struct Pattern::Compiled {
    enum class Mode { Everything, Exact, Wildcards } mode;
    QString exact;
    std::vector<Token> tokens;
};

Pattern::Pattern(const QString& pattern) : compiled_(std::make_unique<Compiled>()) {
    if (pattern == QStringLiteral("*") || pattern == QStringLiteral("*.*")) {
        compiled_->mode = Compiled::Mode::Everything;
    } else if (!hasWildcards(pattern)) {
        // A trailing dot names the same file without it, as on the platform.
        compiled_->mode = Compiled::Mode::Exact;
        compiled_->exact = pattern;
        while (compiled_->exact.size() > 1 && compiled_->exact.endsWith(QLatin1Char('.')))
            compiled_->exact.chop(1);
    } else {
        compiled_->mode = Compiled::Mode::Wildcards;
        compiled_->tokens = tokenize(pattern);
    }
}

Pattern::~Pattern() = default;

bool Pattern::matches(const QString& name) const {
    switch (compiled_->mode) {
        case Compiled::Mode::Everything:
            return true;
        case Compiled::Mode::Exact:
            return name.compare(compiled_->exact, Qt::CaseInsensitive) == 0;
        case Compiled::Mode::Wildcards:
            return Matcher(name, compiled_->tokens).match(0, 0);
    }
    return false;
}

bool matchesPattern(const QString& name, const QString& pattern) { return Pattern(pattern).matches(name); }

bool hasWildcards(const QString& text) {
    return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'));
}

}  // namespace FileSystem
