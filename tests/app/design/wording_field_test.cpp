#include "app/design/wording_field.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include "tests/app/design/design_controls_fixture.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

using testing::callTexts;
using testing::HeldProject;
using testing::SidebarProject;
using testing::waitUntilIdle;

namespace {

std::string settingsCall(const std::string& key, const std::string& value)
{
    return "settings " + JSON::object({{key, JSON(value)}}).pythonCanonicalText();
}

// A window holding the field and a second field to move the focus to.
struct FieldWindow {
    FieldWindow(StudioSession& session, const QString& current)
    {
        auto* layout = new QVBoxLayout(&window);
        field = new WordingField(session, {QStringLiteral("caption"), current, QStringLiteral("Caption"),
                                           QStringLiteral("A line under the mosaic")});
        other = new QLineEdit;
        layout->addWidget(field);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        QVERIFY(field->hasFocus());
    }
    void type(const QString& text)
    {
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    void leave()
    {
        other->setFocus();
        QVERIFY(!field->hasFocus());
    }

    QWidget window;
    WordingField* field = nullptr;
    QLineEdit* other = nullptr;
};

}  // namespace

class WordingFieldTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheWordingAndSendsOnlyAChange()
    {
        SidebarProject project;
        FieldWindow window(*project.session, QStringLiteral("Summer"));
        QCOMPARE(window.field->text(), QStringLiteral("Summer"));
        QCOMPARE(window.field->placeholderText(), QStringLiteral("A line under the mosaic"));
        QCOMPARE(window.field->accessibleName(), QStringLiteral("Caption"));
        // Two leading spaces and Return: the trimmed text is the poster's.
        window.field->setCursorPosition(0);
        QTest::keyClicks(window.field, QStringLiteral("  "));
        QTest::keyClick(window.field, Qt::Key_Return);
        window.leave();
        QVERIFY(project.engine.calls().empty());
        QCOMPARE(window.field->text(), QStringLiteral("  Summer"));  // kept until the wording changes

        window.field->setFocus();
        window.type(QStringLiteral("Summer 2024\u00a0"));
        QTest::keyClick(window.field, Qt::Key_Return);
        QVERIFY(waitUntilIdle(*project.session));
        QCOMPARE(callTexts(project.engine), std::vector<std::string>{settingsCall("caption", "Summer 2024")});
        testing::settle();
    }

    void sendsTheEmptyTextAndTextsThatOnlyLookTheSame()
    {
        SidebarProject project;
        {
            FieldWindow window(*project.session, QStringLiteral("Anna "));
            window.type(QStringLiteral("Anna"));
            window.leave();
            QVERIFY(waitUntilIdle(*project.session));
            testing::settle();
        }
        {
            FieldWindow window(*project.session, QStringLiteral("Summer"));
            window.field->clear();
            window.leave();
            QVERIFY(waitUntilIdle(*project.session));
            testing::settle();
        }
        QCOMPARE(callTexts(project.engine),
                 (std::vector<std::string>{settingsCall("caption", "Anna"), settingsCall("caption", "")}));
    }

    void owesACommitWhileBusy()
    {
        HeldProject project;
        FieldWindow window(*project.session, QStringLiteral("Summer"));
        project.makeBusy();
        window.type(QStringLiteral("Winter"));
        window.leave();
        QVERIFY(window.field->isWaiting());
        // The wording changing meanwhile does not overwrite what is owed.
        window.field->setCurrent(QStringLiteral("Spring"));
        QCOMPARE(window.field->text(), QStringLiteral("Winter"));
        QTest::qWait(20);
        QCOMPARE(project.engine.calls().size(), std::size_t(1));
        project.releaseTwice();
        QCOMPARE(callTexts(project.engine).back(), settingsCall("caption", "Winter"));
        QVERIFY(!window.field->isWaiting());
    }

    void aCommitOwedAfterReturnGoesOnlyIfStillNew()
    {
        HeldProject project;
        FieldWindow window(*project.session, QStringLiteral("Summer"));
        window.type(QStringLiteral("Autumn"));
        QTest::keyClick(window.field, Qt::Key_Return);
        QTRY_COMPARE(project.engine.calls().size(), std::size_t(1));
        QVERIFY(project.session->job().busy);
        window.leave();
        QVERIFY(window.field->isWaiting());
        // The edit's wording arrives (as the host passes it) before the job ends: nothing more to send.
        window.field->setCurrent(QStringLiteral("Autumn"));
        project.finish();
        QTest::qWait(20);
        QCOMPARE(callTexts(project.engine), std::vector<std::string>{settingsCall("caption", "Autumn")});
        QVERIFY(!window.field->isWaiting());
    }

    void followsTheWordingOnlyWhenNotEditing()
    {
        SidebarProject project;
        FieldWindow window(*project.session, QStringLiteral("Summer"));
        window.field->end(false);
        QTest::keyClicks(window.field, QStringLiteral("!"));
        window.field->setCurrent(QStringLiteral("From the sheet"));
        QCOMPARE(window.field->text(), QStringLiteral("Summer!"));
        window.field->blockSignals(true);  // leave without a commit of its own
        window.leave();
        window.field->blockSignals(false);
        QVERIFY(waitUntilIdle(*project.session));
        window.field->setCurrent(QStringLiteral("Undone"));
        QCOMPARE(window.field->text(), QStringLiteral("Undone"));
        testing::settle();
    }

    void anOwedWordingOutlivesTheHiddenOrClosedField()
    {
        HeldProject project;
        {
            FieldWindow window(*project.session, QStringLiteral("Summer"));
            project.makeBusy();
            window.type(QStringLiteral("Hidden"));
            window.leave();
            window.field->hide();  // the sidebar's tab changes
            project.releaseTwice();
            QCOMPARE(project.engine.calls().size(), std::size_t(2));
            QCOMPARE(callTexts(project.engine).back(), settingsCall("caption", "Hidden"));
        }
        {
            auto window = std::make_unique<FieldWindow>(*project.session, QStringLiteral("Summer"));
            project.makeBusy();
            window->type(QStringLiteral("Gone"));
            window->leave();
            QVERIFY(window->field->isWaiting());
            window.reset();
            project.releaseTwice();
            QCOMPARE(project.engine.calls().size(), std::size_t(4));
            QCOMPARE(callTexts(project.engine).back(), settingsCall("caption", "Gone"));
            project.engine.release();  // nothing more is owed
            QTest::qWait(20);
            QCOMPARE(project.engine.calls().size(), std::size_t(4));
        }
    }
};

RIRAZOVAR_QT_TEST(WordingFieldTest)

}  // namespace rirazovar

#include "wording_field_test.moc"
