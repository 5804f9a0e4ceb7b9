/*
 * Reads the rows of axes 1 and 2 once, in the constructor, into a hash that find then searches
 * without a query. Values changed in the database afterwards do not show in an existing table.
 */
#include "ClassificationTable.h"

#include "QsLog.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

ClassificationTable::ClassificationTable(const QSqlDatabase& database, const char* logPrefix)
{
    QSqlQuery rows(database);
    rows.setForwardOnly(true);
    if (!rows.exec(QStringLiteral(
            "SELECT id_song, id_axis, classification_value, user_changed_classification_value "
            "FROM continuous_classification_values WHERE id_axis IN (1, 2);"))) {
        LOG_ERROR() << logPrefix << rows.lastError().text();
        return;
    }
    while (rows.next()) {
        // Table order is the order a look-up by song and axis meets the rows.
        const quint64 k = key(rows.value(0).toLongLong(), rows.value(1).toInt());
        // The first row of a song and axis wins; later duplicates are ignored.
        if (!values.contains(k))
            values.insert(k, {rows.value(2).toDouble(), rows.value(3).toDouble()});
    }
}

bool ClassificationTable::find(qint64 songId, int axis, double* predicted, double* current) const
{
    const auto found = values.constFind(key(songId, axis));
    if (found == values.constEnd())
        return false;
    *predicted = found->first;
    *current = found->second;
    return true;
}

// Song 5, axis 2 gives (5 << 2) | 2 = 22. Another axis would be cut to two bits: 5 would pass for
// 1.
quint64 ClassificationTable::key(qint64 songId, int axis)
{
    // Axes are 1 and 2, so two bits hold them.
    return (quint64(songId) << 2) | quint64(axis & 3);
}
