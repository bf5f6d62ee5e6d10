// libFuzzer target: the JPEG decoder reports bad data, never exits or crashes.
#include "JpegDecoder.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QString error;
    const QImage img =
        toolkit::decodeJpeg(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &error);
    if (img.isNull() == error.isEmpty())
        std::abort(); // exactly one of a picture and a message
    return 0;
}
