// The check the window tests run for cut texts, on small windows whose texts fit or are cut on purpose: it
// names what is cut (by its widget, by a rectangle it was drawn into, or by a column around it) and lets
// pass what wraps, is shortened with an ellipsis, or scrolls into view.
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include "app/look/middle_elided_label.h"
#include "app/look/studio_label.h"
#include "app/look/studio_palette.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/text_fit.h"

namespace rirazovar {

namespace {

const QString longLine = QStringLiteral("Télécharger l'impression en 50 × 70 cm · 300 ppi");

// A widget that paints its text into a rectangle half as wide as itself.
class HalfRoom : public QWidget {
public:
    explicit HalfRoom(QString text, QWidget* parent = nullptr) : QWidget(parent), text_(std::move(text)) {}
    [[nodiscard]] QSize sizeHint() const override { return {160, 24}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawText(QRect(0, 0, width() / 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

private:
    QString text_;
};

// A window of the given width holding one widget, laid out and shown.
struct Window {
    explicit Window(QWidget* content, int width = 200)
    {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(content);
        column->addStretch(1);
        window.resize(width, 300);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }
    QWidget window;
};

}  // namespace

class TextFitTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { installStudioPalette(); }
    void namesTheTextsThatAreCut();
    void letsPassWhatWrapsOrIsShortened();
    void aColumnWiderThanItsScrollAreaCutsItsTexts();
    void whatScrollsIntoViewIsNotCut();
};

void TextFitTest::namesTheTextsThatAreCut()
{
    const struct {
        const char* name;
        std::function<QWidget*()> make;
    } cases[] = {
        {"one line too wide", [] { return new QLabel(longLine); }},
        {"centred, cut at both ends", [] {
             auto* label = new QLabel(longLine);
             label->setAlignment(Qt::AlignCenter);
             return label;
         }},
        {"right-aligned, cut at its start", [] {
             auto* label = new QLabel(QStringLiteral("A friend’s very long name of a single.jpg"));
             label->setAlignment(Qt::AlignRight);
             return label;
         }},
        {"a word longer than the line", [] {
             auto* label = new QLabel(QStringLiteral("Fotoauftragsbestätigungsnummernverwaltung"));
             label->setWordWrap(true);
             return label;
         }},
        {"a button narrower than its title", [] {
             auto* button = new QPushButton(longLine);
             button->setMinimumWidth(0);
             button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
             return button;
         }},
        {"a text painted into too small a rectangle", [] { return new HalfRoom(QStringLiteral("Galerieweiß und mehr")); }},
        {"a studio label with a word wider than itself", [] {
             return new StudioLabel({{QStringLiteral("Fotoauftragsbestätigungsnummernverwaltung"),
                                      StudioFont::system(QFont()), StudioPalette::ink}});
         }},
    };
    for (const auto& c : cases) {
        QWidget* made = c.make();
        // Held narrower than it asks to be, as a fixed width or a squeezed layout would.
        made->setMinimumWidth(1);
        Window shown(made, 160);
        for (auto* label : shown.window.findChildren<StudioLabel*>())
            label->setFixedWidth(120);
        QCoreApplication::processEvents();
        const QStringList cut = testing::cutTexts(shown.window);
        QVERIFY2(cut.size() == 1, qPrintable(QString::fromUtf8(c.name) + QStringLiteral(": ") + cut.join(u'\n')));
    }
}

void TextFitTest::letsPassWhatWrapsOrIsShortened()
{
    const struct {
        const char* name;
        std::function<QWidget*()> make;
    } cases[] = {
        {"a wrapping label", [] {
             auto* label = new QLabel(longLine);
             label->setWordWrap(true);
             return label;
         }},
        {"a name shortened in its middle", [] { return new MiddleElidedLabel(longLine); }},
        {"a studio label that wraps", [] {
             return new StudioLabel({{longLine, StudioFont::system(QFont()), StudioPalette::ink}});
         }},
        {"a short button", [] { return new QPushButton(QStringLiteral("Open")); }},
    };
    for (const auto& c : cases) {
        Window shown(c.make(), 160);
        const QStringList cut = testing::cutTexts(shown.window);
        QVERIFY2(cut.isEmpty(), qPrintable(QString::fromUtf8(c.name) + QStringLiteral(": ") + cut.join(u'\n')));
    }
}

void TextFitTest::aColumnWiderThanItsScrollAreaCutsItsTexts()
{
    // A column that cannot scroll across, holding a button that will not become narrower: the column is
    // as wide as the button, the area shows its left part, and the texts at its right end are cut.
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->addWidget(new QPushButton(longLine), 0, Qt::AlignLeft);
    auto* note = new QLabel(QStringLiteral("Grille ouverte sur toute la largeur de la colonne"));
    note->setWordWrap(true);
    layout->addWidget(note);
    area->setWidget(column);
    Window shown(area, 220);
    const QStringList cut = testing::cutTexts(shown.window);
    const QString found = cut.join(u'\n');
    QVERIFY2(found.contains(longLine) && found.contains(QStringLiteral("Grille")), qPrintable(found));
}

void TextFitTest::whatScrollsIntoViewIsNotCut()
{
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    for (int line = 0; line < 40; ++line)
        layout->addWidget(new QLabel(QStringLiteral("Line %1").arg(line)));
    area->setWidget(column);
    Window shown(area, 220);
    QVERIFY(column->height() > area->viewport()->height());
    const QStringList cut = testing::cutTexts(shown.window);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
}

RIRAZOVAR_QT_TEST(TextFitTest)

}  // namespace rirazovar

#include "text_fit_test.moc"
