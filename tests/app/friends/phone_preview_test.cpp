#include <QAccessible>
#include <QTest>
#include <QVBoxLayout>

#include "app/base/localized.h"
#include "app/friends/phone_preview.h"
#include "app/studio/decorative.h"
#include "tests/app/friends/friends_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"

namespace rirazovar {

class PhonePreviewTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testing::useLook("en", false); }

    void keepsItsFrameAndStaysSilent();
    void screenshots();
};

void PhonePreviewTest::keepsItsFrameAndStaysSilent()
{
    for (const QString& title : {QStringLiteral("Photos for Anna"),
                                 QStringLiteral("Photos for Anna-Lena Maximiliane von Hohenberg-Schwarzenstein")}) {
        PhonePreview phone(title);
        QCOMPARE(phone.size(), QSize(PhonePreview::frameWidth, PhonePreview::frameHeight));
        QCOMPARE(phone.minimumSize(), QSize(150, 250));
        QCOMPARE(phone.maximumSize(), QSize(150, 250));
        QCOMPARE(phone.title(), title);
        QVERIFY(isDecorative(phone));
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&phone);
        QVERIFY(read != nullptr);
        QVERIFY(read->state().invisible);
        QVERIFY(read->text(QAccessible::Name).isEmpty());
        QVERIFY(phone.testAttribute(Qt::WA_TransparentForMouseEvents));
    }
}

void PhonePreviewTest::screenshots()
{
    for (const char* language : {"en", "de"}) {
        for (const bool dark : {false, true}) {
            testing::useLook(language, dark);
            QWidget host;
            host.setPalette(studioPalette(dark));
            host.setAutoFillBackground(true);
            auto* row = new QHBoxLayout(&host);
            row->setContentsMargins(20, 20, 20, 20);
            row->setSpacing(20);
            row->addWidget(new PhonePreview(ui::localized("Photos for %@", {QStringLiteral("Anna")}), &host));
            row->addWidget(new PhonePreview(
                ui::localized("Photos for %@", {QStringLiteral("Anna-Lena Maximiliane von Hohenberg-Schwarzenstein")}), &host));
            host.show();
            QVERIFY(QTest::qWaitForWindowExposed(&host));
            testing::saveScreenshot(host, "phone-preview" + testing::lookSuffix(language, dark));
        }
    }
}

RIRAZOVAR_QT_TEST(PhonePreviewTest)

}  // namespace rirazovar

#include "phone_preview_test.moc"
