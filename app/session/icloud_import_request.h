#pragma once
// A request to open the import sheet of a public iCloud shared album for a text in which a link was
// found (pasted, dropped). Every request is new: its id tells two requests for the same text apart.
#include <QString>
#include <QUuid>

namespace rirazovar {

struct ICloudImportRequest {
    QUuid id = QUuid::createUuid();
    QString text;

    friend bool operator==(const ICloudImportRequest&, const ICloudImportRequest&) = default;
};

}  // namespace rirazovar
