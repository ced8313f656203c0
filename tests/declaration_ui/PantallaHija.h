#pragma once

// Runs part of this test program again in a child process on the offscreen platform, given
// one screen of a size and resolution (the desktop's 96, 120, 144 or 192 dots per inch for
// 100, 125, 150 or 200 %): what the child printed and how it ended. A child is told by
// ZEL_ESCALA_HIJO and runs no children of its own.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <string>

inline constexpr const char* kHijoDeEscala = "ZEL_ESCALA_HIJO";

struct Hijo {
    bool termino = false;
    bool normal = false;
    int codigo = -1;
    QByteArray salida;
    // Ended by itself having run some tests, every one passed and none skipped.
    bool paso() const
    {
        return termino && normal && codigo == 0 && salida.contains("[  PASSED  ]") &&
               !salida.contains("[  PASSED  ] 0 tests") && !salida.contains("[  SKIPPED ]");
    }
};

inline Hijo enPantalla(int ancho, int alto, int dpi, const QString& filtro)
{
    Hijo hijo;
    QTemporaryDir carpeta;
    if (!carpeta.isValid()) return hijo;
    const QString config = carpeta.filePath(QStringLiteral("pantalla.json"));
    {
        QFile archivo(config);
        if (!archivo.open(QIODevice::WriteOnly)) return hijo;
        archivo.write(QStringLiteral(R"({"screens": [{"name": "%1x%2", "x": 0, "y": 0, "width": %1, )"
                                     R"("height": %2, "logicalDpi": %3, "logicalBaseDpi": 96, "dpr": 1}]})")
                          .arg(ancho)
                          .arg(alto)
                          .arg(dpi)
                          .toUtf8());
    }
    QProcess proceso;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QString::fromLatin1(kHijoDeEscala), QStringLiteral("1"));
    // The child runs every test its filter names: not the share of them a sharded run of
    // this program gives this process.
    for (const char* v : {"QT_SCALE_FACTOR", "QT_FONT_DPI", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING",
                          "GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
        env.remove(QString::fromLatin1(v));
    proceso.setProcessEnvironment(env);
    proceso.setProcessChannelMode(QProcess::MergedChannels);
    proceso.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filtro});
    // Ten minutes at the most: one that hangs is killed and told as not ended.
    hijo.termino = proceso.waitForFinished(600000);
    if (!hijo.termino) {
        proceso.kill();
        proceso.waitForFinished();
    }
    hijo.salida = proceso.readAll();
    hijo.normal = proceso.exitStatus() == QProcess::NormalExit;
    hijo.codigo = proceso.exitCode();
    return hijo;
}
