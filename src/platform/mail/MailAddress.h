#pragma once

#include <QList>
#include <QString>

namespace mail {

struct Address
{
    QString displayName; // without surrounding quotes; empty when none was given
    QString address; // local@domain
};

struct AddressList
{
    QList<Address> addresses;
    QString invalidItem; // the first item that is no address; empty when all are good

    bool ok() const { return invalidItem.isEmpty(); }
};

// Splits a list typed by the user at commas and semicolons (not inside double quotes or angle
// brackets) and checks each item. Empty items are skipped. Control characters make an item
// invalid, so nothing typed into an address field can add a header or an SMTP command.
AddressList parseAddressList(const QString &text);

} // namespace mail
