#pragma once

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

namespace orvane {

// One offscreen application for the whole test program.
inline QApplication& offscreenApp()
{
    static int argc = 1;
    static char name[] = "UITests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // Another suite in this program may have made it first.
        if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Saves a screenshot where a person can look at it: build/<dir>/artefacts/ui/<name>.png.
inline void saveArtefact(const QImage& image, const QString& name)
{
    QDir().mkpath(ORVANE_ARTEFACTS_DIR);
    EXPECT_TRUE(image.save(QString(ORVANE_ARTEFACTS_DIR) + "/" + name + ".png")) << name.toStdString();
}

// Opacity of a pixel, 0…255.
inline int alphaAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

} // namespace orvane
