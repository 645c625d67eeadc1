#pragma once

#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

#include "common/CatalogueRows.h"
#include "common/TempMachine.h"
#include "platform/files/Drives.h"
#include "store/Catalogue.h"
#include "store/SharedState.h"

// A machine with a catalogue in D:\Atari (the working directory) and a Config
// row, for the launch, save-and-run and drive-slot tests.
struct LaunchTestMachine : TempMachine {
    explicit LaunchTestMachine(const QString& atariDir = QStringLiteral("D:\\Atari\\"),
                               const QString& winVersion = QStringLiteral("XP")) {
        installCatalogue();
        enterAtariFolder();
        DatabasePath = QStringLiteral("D:\\Atari\\Atari.mdb");
        Catalogue().addConfig(winVersion, atariDir);
    }

    // A scanned entry (Type 1, machine 1, blanks in FileName2 to 4) with the
    // given fields changed after it was added.
    static qint32 addEntry(const QString& name, const QString& fileName1, const QVariantMap& fields = {}) {
        Catalogue db;
        return addScannedRow(db, name, fileName1, fields);
    }

    // The same for a file that is there: an empty file at FileName1 (made
    // through the drive map) unless one is there already.
    static qint32 addPlacedEntry(const QString& name, const QString& fileName1,
                                 const QVariantMap& fields = {}) {
        placeFile(fileName1);
        return addEntry(name, fileName1, fields);
    }
    // An empty file at a Windows path unless one is there; its host path.
    static QString placeFile(const QString& windowsPath) {
        const QString host = Drives::toHost(windowsPath);
        if (!QFileInfo::exists(host)) writeFile(host, QByteArray());
        return host;
    }

    static ProgramRecord entry(qint32 code) { return *Catalogue().programByCode(code); }

    // The launch batch file as bytes; empty when there is none.
    QByteArray batchBytes() const {
        QFile file(driveC() + QStringLiteral("/AtariRun.Bat"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool hasBatch() const { return QFileInfo::exists(driveC() + QStringLiteral("/AtariRun.Bat")); }
};
