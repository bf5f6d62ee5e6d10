// Binding the driver library by name: the real library, one lacking an entry, none at all.
#include "LLKORDRV.h"

#include <dlfcn.h>

#include <QTest>

namespace {

// Counts the calls made through countingOpen; init zeroes it, so a test reads how often
// LoadDriverLibrary opened a library since the test began.
int opens = 0;
// Holds each name passed to symbol, in call order, so a test can compare the look-ups with the
// table's order.
QStringList lookedUp;

// Adds only the count and hands the call to dlopen, so the real file, or its absence, decides
// whether binding succeeds.
void* countingOpen(const char* file, int flags) {
    ++opens;
    return ::dlopen(file, flags);
}

void* symbol(void* handle, const char* name) {
    lookedUp << QString::fromLatin1(name);
    return ::dlsym(handle, name);
}

} // namespace

class tst_LLKORDRV : public QObject {
    Q_OBJECT

private slots:
    // The counters are zeroed after resetForTest and setLoader, so each test counts only the opens
    // and look-ups of its own calls.
    void init() {
        LLKORDRV::resetForTest();
        LLKORDRV::setLoader({countingOpen, symbol});
        opens = 0;
        lookedUp.clear();
    }

    // Checks the table at its first and last names and at 16 and 17, the indices
    // aLibraryLackingAnEntry reads as EmergencyReboot and InPortB.
    void entryNamesInTableOrder() {
        QCOMPARE(LLKORDRV::EntryNames[0], "GetNumCards");
        QCOMPARE(LLKORDRV::EntryNames[16], "EmergencyReboot");
        QCOMPARE(LLKORDRV::EntryNames[17], "InPortB");
        QCOMPARE(LLKORDRV::EntryNames[32], "RelOutPortDWord");
    }

    void allNamesLookedUpInOrder() {
        LLKORDRV::setLibraryFile("libKORDRV.so");
        LLKORDRV::LoadDriverLibrary();
        const QStringList expected{"GetNumCards",
                                   "QueryCardInfo",
                                   "QueryBARBase",
                                   "WaitForIRQ",
                                   "COSWaitForIRQ",
                                   "WDGHandleIRQ",
                                   "AbortRequest",
                                   "CloseCard",
                                   "WDGInit",
                                   "WDGSetTimeout",
                                   "WDGSetResetDuration",
                                   "WDGPet",
                                   "WDGReadTemp",
                                   "WDGReadStatus",
                                   "WDGStart",
                                   "WDGStop",
                                   "EmergencyReboot",
                                   "InPortB",
                                   "OutPortB",
                                   "InPort",
                                   "OutPort",
                                   "InPortL",
                                   "OutPortL",
                                   "InPortDWord",
                                   "OutPortDWord",
                                   "RelInPortB",
                                   "RelOutPortB",
                                   "RelInPort",
                                   "RelOutPort",
                                   "RelInPortL",
                                   "RelOutPortL",
                                   "RelInPortDWord",
                                   "RelOutPortDWord"};
        // Guards the expected list itself: 33 names fill indices 0 to 32, matching
        // entryNamesInTableOrder.
        QCOMPARE(expected.size(), 33);
        QCOMPARE(lookedUp, expected);
        QVERIFY(LLKORDRV::DriverLoaded);
        // With RTLD_NOLOAD, dlopen returns a handle only if the library is already loaded, so a
        // handle here shows the binding kept it open; the call adds a reference, which the dlclose
        // below gives back.
        void* library = ::dlopen("libKORDRV.so", RTLD_NOW | RTLD_NOLOAD);
        QVERIFY(library);
        for (int i = 0; i < LLKORDRV::EntryCount; ++i) // each slot holds its own name's entry
            QCOMPARE(LLKORDRV::Entries[i], ::dlsym(library, qPrintable(expected[i])));
        ::dlclose(library); // balances the look-up above only
    }

    void bindsTheRealLibraryOnce() {
        LLKORDRV::setLibraryFile("libKORDRV.so");
        LLKORDRV::LoadDriverLibrary();
        QVERIFY(LLKORDRV::DriverLoaded);
        for (int i = 0; i < LLKORDRV::EntryCount; ++i)
            QVERIFY2(LLKORDRV::Entries[i], LLKORDRV::EntryNames[i]);
        // Exactly one open, and still one after the second call below.
        QCOMPARE(opens, 1);
        LLKORDRV::LoadDriverLibrary(); // loaded: returns at once
        QCOMPARE(opens, 1);
        // GetNumCards() yields the bound entry, which the second pair of parentheses calls.
        QVERIFY(LLKORDRV::GetNumCards()() >= 0);
    }

    // The library LACKING_LIBRARY names lacks EmergencyReboot: DriverLoaded stays false and that
    // slot null, yet entries it does have, such as GetNumCards and InPortB, are still bound.
    void aLibraryLackingAnEntry() {
        LLKORDRV::setLibraryFile(LACKING_LIBRARY);
        LLKORDRV::LoadDriverLibrary();
        QVERIFY(!LLKORDRV::DriverLoaded);
        QVERIFY(!LLKORDRV::Entries[16]); // EmergencyReboot
        QVERIFY(LLKORDRV::GetNumCards());
        QVERIFY(LLKORDRV::Entries[17]);
        LLKORDRV::LoadDriverLibrary(); // not loaded: binds again
        // A failed binding is not remembered, so each call opens the file again.
        QCOMPARE(opens, 2);
    }

    // dlopen finds no such file, so nothing is bound and GetNumCards gives a null entry.
    void aMissingLibrary() {
        LLKORDRV::setLibraryFile("libKORDRV-not-here.so");
        LLKORDRV::LoadDriverLibrary();
        QVERIFY(!LLKORDRV::DriverLoaded);
        QVERIFY(!LLKORDRV::GetNumCards());
    }
};

// No application object is made, as these tests need no widgets or events.
QTEST_APPLESS_MAIN(tst_LLKORDRV)
#include "tst_LLKORDRV.moc"
