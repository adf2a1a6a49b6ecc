#include "platform/core/message_lines.h"

namespace platform {

namespace {

// Full-width punctuation after which a Chinese line may end.
bool EndsClause(QChar c) {
    return QStringView(u"，。：；！？、）」』》").contains(c);
}

bool IsSeparator(QChar c) {
    return c == u'/' || c == u'\\';
}

// The ways of cutting a text into pieces, from the one a reader prefers to the last resort.
enum class Cut { Clauses, Separators, Characters };

// Pieces of `text`, each ending where a line may break.
QStringList Pieces(const QString& text, Cut cut) {
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        const QChar c = text[i], next = text[i + 1];
        bool breakAfter = false;
        switch (cut) {
            case Cut::Clauses:
                breakAfter =
                    (c.isSpace() && !next.isSpace()) || (EndsClause(c) && !EndsClause(next));
                break;
            case Cut::Separators:
                // Inside a path only: not the separator a path starts with, nor one of a pair.
                breakAfter = IsSeparator(c) && i > 0 && !text[i - 1].isSpace() &&
                             !IsSeparator(text[i - 1]) && !IsSeparator(next) && !next.isSpace();
                break;
            case Cut::Characters:
                breakAfter = !EndsClause(next);
                break;
        }
        if (breakAfter) {
            pieces << text.mid(start, i + 1 - start);
            start = i + 1;
        }
    }
    pieces << text.mid(start);
    return pieces;
}

QString TrimmedEnd(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return text.left(end);
}

class LineFiller {
  public:
    LineFiller(const std::function<int(const QString&)>& width, int maxWidth)
        : width_(width), maxWidth_(maxWidth) {}

    void Add(const QString& piece, Cut cut) {
        if (Fits(line_ + piece)) {
            line_ += piece;
            return;
        }
        if (!line_.isEmpty())
            EndLine();
        if (Fits(piece) || cut == Cut::Characters) {
            line_ = piece;
            return;
        }
        const Cut finer = cut == Cut::Clauses ? Cut::Separators : Cut::Characters;
        for (const QString& part : Pieces(piece, finer))
            Add(part, finer);
    }

    QStringList Finish() {
        EndLine();
        return lines_;
    }

    void EndLine() {
        lines_ << TrimmedEnd(line_);
        line_.clear();
    }

  private:
    bool Fits(const QString& text) const { return width_(TrimmedEnd(text)) <= maxWidth_; }

    const std::function<int(const QString&)>& width_;
    int maxWidth_;
    QString line_;
    QStringList lines_;
};

}  // namespace

QStringList BreakMessageLines(const QString& text, const std::function<int(const QString&)>& width,
                              int maxWidth) {
    LineFiller filler(width, maxWidth);
    const QStringList paragraphs = text.split(u'\n');
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            filler.EndLine();
        for (const QString& piece : Pieces(paragraphs[i], Cut::Clauses))
            filler.Add(piece, Cut::Clauses);
    }
    return filler.Finish();
}

}  // namespace platform
