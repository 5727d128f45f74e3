#include "platform/ui/EditField.h"

#include "platform/ui/ControlSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The shadow style has no look in Qt's text engine; it is kept on the characters so that it
// reads back.
constexpr int kShadowProperty = QTextFormat::UserProperty + 1;

// Sits in front of both editors, so KeyDown sees a key before the widget acts on it.
class KeyFilter : public QObject {
public:
    explicit KeyFilter(EditField* field) : m_field(field) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && m_field->KeyDown) {
            const std::string key = ui::keyText(static_cast<QKeyEvent*>(event));
            // A key for which keyText gives nothing goes straight to the widget. Returning true
            // ends the event here, so the editor never receives a swallowed key.
            if (!key.empty() && ui::raiseBool([&] { return m_field->KeyDown(key); }, m_field->Name(), "KeyDown"))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    EditField* m_field;
};

} // namespace

struct EditField::Impl {
    // Receiver of the widgets' signals: it goes with the field, so a widget that outlives the
    // field for a moment (it is deleted by the base class) can no longer reach it.
    QObject context;
    EditField* owner = nullptr;
    QWidget* container = nullptr;
    QStackedLayout* stack = nullptr;
    QLineEdit* line = nullptr;
    QTextEdit* area = nullptr; // made when the field first becomes multi-line or styled
    KeyFilter* keys = nullptr;
    QTextCharFormat insertFormat; // style of the insertion point while nothing is selected
    bool internalMove = false;    // the program is moving the insertion point itself
    QString lastText;             // what the area held at the last TextChange check

    // Styled alone is enough to need the area, because a QLineEdit can show only one character
    // format.
    bool usesArea() const { return owner->Multiline.stored() || owner->Styled.stored(); }

    // Goes by the widget on show, not by usesArea: during a switch the properties already ask for
    // the new widget while the text is still in the old one.
    QString currentText() const
    {
        if (area && stack->currentWidget() == area)
            return area->toPlainText();
        return line->text();
    }

    void raiseTextChange() { ui::raise(owner->TextChange, owner->Name(), "TextChange"); }

    // Runs its body once. The area then stays in the stack even when the field returns to a single
    // line, so a non-null area does not mean that it is showing.
    void ensureArea()
    {
        if (area)
            return;
        area = new QTextEdit;
        // Pasted text comes in without its own styling.
        area->setAcceptRichText(false);
        area->installEventFilter(keys);
        stack->addWidget(area);
        QObject::connect(area->document(), &QTextDocument::contentsChange, &context,
                         [this](int, int removed, int added) {
                             if (removed == 0 && added == 0)
                                 return;
                             // Format-only changes report the same number removed and added;
                             // only a real change of the characters is a TextChange.
                             const QString now = area->toPlainText();
                             // Replacing "a" by "b" and making "a" bold both report one character
                             // removed and one added, so the counts cannot tell them apart; the
                             // text can.
                             if (now == lastText)
                                 return;
                             // Stored before the event runs, so that a handler which changes the
                             // text again is compared with the newest text.
                             lastText = now;
                             raiseTextChange();
                         });
        QObject::connect(area, &QTextEdit::cursorPositionChanged, &context, [this] {
            // A click or an arrow key moves the insertion point: it takes the style found there,
            // as in any styled editor.
            if (!internalMove && !area->textCursor().hasSelection())
                insertFormat = area->textCursor().charFormat();
        });
    }

    // Moves the text and the settings to the widget that the field's mode calls for.
    void switchWidget()
    {
        // Leaving early when the right widget is already showing keeps the text, cursor and styles
        // untouched by setters that do not change the mode.
        const bool wantArea = usesArea();
        const bool onArea = area && stack->currentWidget() == area;
        if (wantArea == onArea)
            return;
        const QString text = currentText();
        if (wantArea) {
            ensureArea();
            lastText = text;
            {
                // Carrying the text over is no change of the field's text, so the document's
                // signals are held back and no TextChange runs.
                QSignalBlocker block(area->document());
                area->setPlainText(text);
            }
            // Read back from the area because toPlainText can differ from what was put in: a
            // non-breaking space, for instance, returns as a plain space. With the original text
            // here, the next change of format would pass for a change of text.
            lastText = area->toPlainText();
            stack->setCurrentWidget(area);
            container->setFocusProxy(area);
        } else {
            QSignalBlocker block(line);
            // One line cannot hold breaks, so "a\nb" becomes "a b". Character styles do not come
            // along either, and going back to the area later starts from this flattened text.
            line->setText(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            stack->setCurrentWidget(line);
            container->setFocusProxy(line);
        }
        // An area that has just been made carries none of the field's settings yet.
        applySettings();
    }

    // Writes every setting to both editors, whichever is showing, so the hidden one is up to date
    // when its turn comes. It only reads stored values and can be called at any time and
    // repeatedly.
    void applySettings()
    {
        line->setReadOnly(owner->ReadOnly.stored());
        line->setEchoMode(owner->Password.stored() ? QLineEdit::Password : QLineEdit::Normal);
        line->setFrame(owner->Border.stored());
        // Zero or a negative limit falls back to 32767, QLineEdit's own default. Text already
        // longer than the limit is cut to it.
        line->setMaxLength(owner->LimitText.stored() > 0 ? owner->LimitText.stored() : 32767);
        // AlignDefault has no branch of its own and ends up as left.
        Qt::Alignment align = Qt::AlignLeft;
        if (owner->Alignment.stored() == AlignCenter)
            align = Qt::AlignHCenter;
        else if (owner->Alignment.stored() == AlignRight)
            align = Qt::AlignRight;
        line->setAlignment(align | Qt::AlignVCenter);
        QPalette palette = line->palette();
        palette.setColor(QPalette::Text, ui::toQColor(owner->TextColor.stored()));
        line->setPalette(palette);
        if (area) {
            area->setReadOnly(owner->ReadOnly.stored());
            // Has to follow setReadOnly, which writes these flags itself. A read-only area still
            // lets the user select by mouse and keyboard.
            area->setTextInteractionFlags(owner->ReadOnly.stored()
                                              ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                              : Qt::TextEditorInteraction);
            area->setFrameShape(owner->Border.stored() ? QFrame::StyledPanel : QFrame::NoFrame);
            area->setVerticalScrollBarPolicy(owner->ScrollbarVertical.stored() ? Qt::ScrollBarAsNeeded
                                                                                : Qt::ScrollBarAlwaysOff);
            if (owner->ScrollbarHorizontal.stored()) {
                area->setLineWrapMode(QTextEdit::NoWrap);
                area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            } else {
                area->setLineWrapMode(QTextEdit::WidgetWidth);
                area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            }
            area->setTabChangesFocus(!owner->AcceptTabs.stored());
            QPalette areaPalette = area->palette();
            areaPalette.setColor(QPalette::Text, ui::toQColor(owner->TextColor.stored()));
            area->setPalette(areaPalette);
            // In a styled field each paragraph has its own alignment, set through SelAlignment, so
            // the field-wide one goes to the document only for plain text.
            if (!owner->Styled.stored()) {
                QTextOption option = area->document()->defaultTextOption();
                option.setAlignment(align);
                area->document()->setDefaultTextOption(option);
            }
        }
    }

    // Returns a copy and needs an existing area. Edits made through the copy reach the document,
    // but a new position or selection shows only after setCursor.
    QTextCursor cursor() const { return area->textCursor(); }

    // The cursorPositionChanged slot runs inside setTextCursor; the flag tells it to leave
    // insertFormat alone. Callers that want the style at the new place must fetch it themselves,
    // as SelStart does.
    void setCursor(const QTextCursor& c)
    {
        internalMove = true;
        area->setTextCursor(c);
        internalMove = false;
    }

    bool onArea() const { return area && stack->currentWidget() == area; }

    // The style the Sel* properties read: the insertion style, or that of the selection.
    QTextCharFormat selectionFormat() const
    {
        // The single line has no character styles; an empty format makes the getters fall back to
        // the field's font, size and colour.
        if (!onArea())
            return QTextCharFormat();
        const QTextCursor c = cursor();
        if (!c.hasSelection())
            return insertFormat;
        QTextCursor first(area->document());
        // QTextCursor::charFormat describes the character before the position, hence the + 1. For
        // a selection from 3 to 7 the cursor goes to 4 and reports character 3, the first one
        // selected. A selection of mixed styles therefore reads as its first character.
        first.setPosition(c.selectionStart() + 1);
        return first.charFormat();
    }

    // Changes the style of the selection, or of the insertion point when nothing is selected.
    void mergeFormat(const QTextCharFormat& change)
    {
        if (!onArea())
            return;
        QTextCursor c = cursor();
        if (c.hasSelection())
            c.mergeCharFormat(change);
        else
            insertFormat.merge(change);
    }

    int fieldPointSize() const
    {
        // pointSize is -1 for a font whose size was given in pixels; 12 stands in then.
        const QFont f = container->font();
        return f.pointSize() > 0 ? f.pointSize() : 12;
    }
};

EditField::EditField()
    : m_impl(std::make_unique<Impl>())
{
    Impl& d = *m_impl;
    d.owner = this;
    d.container = new QWidget;
    d.stack = new QStackedLayout(d.container);
    d.stack->setContentsMargins(0, 0, 0, 0);
    d.line = new QLineEdit;
    d.keys = new KeyFilter(this);
    d.keys->setParent(d.container);
    d.line->installEventFilter(d.keys);
    d.stack->addWidget(d.line);
    d.container->setFocusProxy(d.line);
    d.container->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(d.line, &QLineEdit::textChanged, &d.context, [this] {
        if (!m_impl->onArea())
            m_impl->raiseTextChange();
    });
    setWidget(d.container);
    bindTextStyle(d.container);

    bindText();
    bindSettings();
    bindSelection();
    bindSelectionFont();
    bindSelectionFace();
    bindSelectionAlignment();
    bindScrollPosition();
    m_impl->applySettings();
}

void EditField::bindText()
{
    Text.bind([this] { return ui::fromQtText(m_impl->currentText()); },
              [this](const std::string& value) {
                  Impl& d = *m_impl;
                  const QString text = ui::toQtText(value);
                  if (!d.onArea()) {
                      d.line->setText(text);
                      return;
                  }
                  // Appending to a plain field (a log that is read, extended and set again)
                  // only inserts the new tail, so a long log does not lay out again each time.
                  if (!d.owner->Styled.stored()) {
                      const QString current = d.area->toPlainText();
                      if (!current.isEmpty() && text.size() > current.size() && text.startsWith(current)) {
                          QTextCursor end(d.area->document());
                          end.movePosition(QTextCursor::End);
                          end.insertText(text.mid(current.size()));
                          return;
                      }
                  }
                  QTextCursor before = d.cursor();
                  const int anchor = before.anchor();
                  const int position = before.position();
                  const int vertical = d.area->verticalScrollBar()->value();
                  const int horizontal = d.area->horizontalScrollBar()->value();
                  d.internalMove = true;
                  d.area->setPlainText(text);
                  const int end = int(d.area->document()->characterCount()) - 1;
                  QTextCursor after(d.area->document());
                  after.setPosition(std::clamp(anchor, 0, end));
                  after.setPosition(std::clamp(position, 0, end), QTextCursor::KeepAnchor);
                  d.area->setTextCursor(after);
                  d.internalMove = false;
                  d.area->verticalScrollBar()->setValue(vertical);
                  d.area->horizontalScrollBar()->setValue(horizontal);
                  if (text.isEmpty())
                      d.insertFormat = QTextCharFormat();
              });
}

// Every setting lays the field out again, on the widget it now needs.
void EditField::bindSettings()
{
    auto settings = [this](const auto&) {
        m_impl->switchWidget();
        m_impl->applySettings();
    };
    Multiline.bind(nullptr, settings);
    Styled.bind(nullptr, settings);
    ReadOnly.bind(nullptr, settings);
    Password.bind(nullptr, settings);
    Border.bind(nullptr, settings);
    ScrollbarVertical.bind(nullptr, settings);
    ScrollbarHorizontal.bind(nullptr, settings);
    AcceptTabs.bind(nullptr, settings);
    LimitText.bind(nullptr, settings);
    Alignment.bind(nullptr, settings);
    TextColor.bind(nullptr, settings);
}

void EditField::bindSelection()
{
    SelStart.bind(
        [this] {
            Impl& d = *m_impl;
            if (d.onArea())
                return d.cursor().selectionStart();
            return d.line->hasSelectedText() ? d.line->selectionStart() : d.line->cursorPosition();
        },
        [this](const int& start) {
            Impl& d = *m_impl;
            if (d.onArea()) {
                QTextCursor c = d.cursor();
                const int end = int(d.area->document()->characterCount()) - 1;
                c.setPosition(std::clamp(start, 0, end));
                d.setCursor(c);
                d.insertFormat = c.charFormat();
            } else {
                d.line->setCursorPosition(std::clamp(start, 0, int(d.line->text().size())));
            }
        });
    SelLength.bind(
        [this] {
            Impl& d = *m_impl;
            if (d.onArea()) {
                const QTextCursor c = d.cursor();
                return c.selectionEnd() - c.selectionStart();
            }
            return int(d.line->selectedText().size());
        },
        [this](const int& length) {
            Impl& d = *m_impl;
            if (d.onArea()) {
                QTextCursor c = d.cursor();
                const int start = c.selectionStart();
                const int end = int(d.area->document()->characterCount()) - 1;
                c.setPosition(start);
                c.setPosition(std::clamp(start + std::max(0, length), 0, end), QTextCursor::KeepAnchor);
                d.setCursor(c);
            } else {
                const int start = d.line->hasSelectedText() ? d.line->selectionStart() : d.line->cursorPosition();
                d.line->setSelection(start, std::max(0, length));
            }
        });
    SelText.bind(
        [this] {
            Impl& d = *m_impl;
            if (d.onArea())
                return ui::fromQtText(d.cursor().selectedText());
            return d.line->selectedText().toStdString();
        },
        [this](const std::string& value) {
            Impl& d = *m_impl;
            const QString text = ui::toQtText(value);
            if (!d.onArea()) {
                d.line->insert(text);
                return;
            }
            QTextCursor c = d.cursor();
            if (c.hasSelection()) {
                const QTextCharFormat format = d.selectionFormat();
                c.insertText(text, d.owner->Styled.stored() ? format : QTextCharFormat());
            } else {
                c.insertText(text, d.owner->Styled.stored() ? d.insertFormat : QTextCharFormat());
            }
            d.setCursor(c);
        });
}

// The font, size and colour of the selected text, or of what is typed at the insertion point.
void EditField::bindSelectionFont()
{
    SelTextFont.bind(
        [this] {
            const QTextCharFormat f = m_impl->selectionFormat();
            const QString family = f.fontFamilies().toStringList().value(0);
            return family.isEmpty() ? std::string("System") : family.toStdString();
        },
        [this](const std::string& family) {
            QTextCharFormat f;
            const QFont font = ui::fontFor(family, 0, false, false, false);
            f.setFontFamilies(QStringList{font.family()});
            m_impl->mergeFormat(f);
        });
    SelTextSize.bind(
        [this] {
            const QTextCharFormat f = m_impl->selectionFormat();
            const double size = f.fontPointSize();
            return size > 0 ? int(std::lround(size)) : m_impl->fieldPointSize();
        },
        [this](const int& size) {
            QTextCharFormat f;
            f.setFontPointSize(size > 0 ? size : m_impl->fieldPointSize());
            m_impl->mergeFormat(f);
        });
    SelTextColor.bind(
        [this] {
            const QTextCharFormat f = m_impl->selectionFormat();
            return f.hasProperty(QTextFormat::ForegroundBrush) ? ui::fromQColor(f.foreground().color())
                                                               : TextColor.stored();
        },
        [this](const Color& color) {
            QTextCharFormat f;
            f.setForeground(ui::toQColor(color));
            m_impl->mergeFormat(f);
        });
}

// The face of the selected text, or of what is typed at the insertion point.
void EditField::bindSelectionFace()
{
    SelBold.bind([this] { return m_impl->selectionFormat().fontWeight() >= QFont::Bold; },
                 [this](const bool& on) {
                     QTextCharFormat f;
                     f.setFontWeight(on ? QFont::Bold : QFont::Normal);
                     m_impl->mergeFormat(f);
                 });
    SelItalic.bind([this] { return m_impl->selectionFormat().fontItalic(); },
                   [this](const bool& on) {
                       QTextCharFormat f;
                       f.setFontItalic(on);
                       m_impl->mergeFormat(f);
                   });
    SelUnderline.bind([this] { return m_impl->selectionFormat().fontUnderline(); },
                      [this](const bool& on) {
                          QTextCharFormat f;
                          f.setFontUnderline(on);
                          m_impl->mergeFormat(f);
                      });
    SelOutline.bind([this] { return m_impl->selectionFormat().textOutline().style() != Qt::NoPen; },
                    [this](const bool& on) {
                        QTextCharFormat f;
                        f.setTextOutline(on ? QPen(QColor(Qt::black), 0.5) : QPen(Qt::NoPen));
                        m_impl->mergeFormat(f);
                    });
    SelShadow.bind([this] { return m_impl->selectionFormat().boolProperty(kShadowProperty); },
                   [this](const bool& on) {
                       QTextCharFormat f;
                       f.setProperty(kShadowProperty, on);
                       m_impl->mergeFormat(f);
                   });
    // Condensed and extended are letter spacing below and above 100 %; only one can hold.
    auto spacing = [this] {
        const QTextCharFormat f = m_impl->selectionFormat();
        if (!f.hasProperty(QTextFormat::FontLetterSpacing))
            return 100.0;
        return f.fontLetterSpacing();
    };
    SelCondense.bind([spacing] { return spacing() < 100.0; },
                     [this, spacing](const bool& on) {
                         if (!on && spacing() >= 100.0)
                             return;
                         QTextCharFormat f;
                         f.setFontLetterSpacingType(QFont::PercentageSpacing);
                         f.setFontLetterSpacing(on ? 90.0 : 100.0);
                         m_impl->mergeFormat(f);
                     });
    SelExtend.bind([spacing] { return spacing() > 100.0; },
                   [this, spacing](const bool& on) {
                       if (!on && spacing() <= 100.0)
                           return;
                       QTextCharFormat f;
                       f.setFontLetterSpacingType(QFont::PercentageSpacing);
                       f.setFontLetterSpacing(on ? 115.0 : 100.0);
                       m_impl->mergeFormat(f);
                   });
}

// The alignment of the paragraphs selected.
void EditField::bindSelectionAlignment()
{
    SelAlignment.bind(
        [this] {
            Impl& d = *m_impl;
            if (!d.onArea())
                return d.owner->Alignment.stored() == AlignDefault ? int(AlignLeft) : d.owner->Alignment.stored();
            const Qt::Alignment a = d.cursor().blockFormat().alignment();
            if (a & Qt::AlignHCenter)
                return int(AlignCenter);
            if (a & Qt::AlignRight)
                return int(AlignRight);
            return int(AlignLeft);
        },
        [this](const int& value) {
            Impl& d = *m_impl;
            if (!d.onArea())
                return;
            QTextBlockFormat f;
            f.setAlignment(value == AlignCenter ? Qt::AlignHCenter
                                                : value == AlignRight ? Qt::AlignRight : Qt::AlignLeft);
            QTextCursor c = d.cursor();
            c.mergeBlockFormat(f);
            d.setCursor(c);
        });
}

void EditField::bindScrollPosition()
{
    ScrollPosition.bind(
        [this] {
            Impl& d = *m_impl;
            if (!d.onArea())
                return 0;
            const QTextCursor top = d.area->cursorForPosition(QPoint(0, 0));
            const QTextBlock block = top.block();
            const QTextLayout* layout = block.layout();
            int lineInBlock = 0;
            if (layout && layout->lineCount() > 0)
                lineInBlock = layout->lineForTextPosition(top.positionInBlock()).lineNumber();
            return block.firstLineNumber() + std::max(0, lineInBlock);
        },
        [this](const int& lineNumber) {
            Impl& d = *m_impl;
            if (!d.onArea())
                return;
            QScrollBar* bar = d.area->verticalScrollBar();
            if (lineNumber <= 0) {
                bar->setValue(0);
                return;
            }
            QTextDocument* doc = d.area->document();
            const QTextBlock block = doc->findBlockByLineNumber(lineNumber);
            if (!block.isValid()) {
                bar->setValue(bar->maximum());
                return;
            }
            const QRectF rect = doc->documentLayout()->blockBoundingRect(block);
            double y = rect.top();
            if (const QTextLayout* layout = block.layout()) {
                const int inBlock = lineNumber - block.firstLineNumber();
                if (inBlock >= 0 && inBlock < layout->lineCount())
                    y += layout->lineAt(inBlock).y();
            }
            bar->setValue(int(y));
        });
}

// Defined here because unique_ptr needs the complete Impl to delete it.
EditField::~EditField() = default;

void EditField::AppendText(const std::string& text)
{
    Impl& d = *m_impl;
    if (!d.onArea()) {
        // setText sends the cursor to the end, so its place is kept and put back.
        const int position = d.line->cursorPosition();
        d.line->setText(d.line->text() + ui::toQtText(text));
        d.line->setCursorPosition(position);
        return;
    }
    // A cursor of its own does the inserting, so the user's selection need not be moved to the end
    // first.
    QTextCursor end(d.area->document());
    end.movePosition(QTextCursor::End);
    end.insertText(ui::toQtText(text));
}

} // namespace platform
