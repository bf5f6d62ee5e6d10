// libFuzzer target: the RTF reader must end cleanly on any input.
#include "RtfReader.h"

#include <QGuiApplication>
#include <QTextDocument>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv); // fonts for the document
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QTextDocument doc;
    core::readRtf(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), doc);
    return 0;
}
