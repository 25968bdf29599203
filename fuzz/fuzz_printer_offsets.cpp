// Printers.ini as anyone may have edited it: the entries that stand in it, never more than its
// lines (nothing is sized from a count it gives), and entries written are read back unchanged,
// in a file that is no longer damaged.
#include "fuzz/fuzz_support.h"
#include "core/printing/printer_offsets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes = fuzz::bytesOf(data, size);
    const PrinterOffsets offsets(fuzz::scratchFile("Printers.ini", bytes));
    fuzz::check(offsets.entries().size() <= bytes.count('\n') + 1, "more entries than lines");
    for (const PrinterOffsets::Entry& e : offsets.entries()) {
        fuzz::check(qAbs(e.offset.horizontal) <= PrinterOffset::Limit &&
                        qAbs(e.offset.vertical) <= PrinterOffset::Limit,
                    "offset beyond the limit");
    }
    fuzz::check(!offsets.damaged() || !bytes.isEmpty(), "an empty file is damaged");

    // The file store() writes (its save file only adds syncs to disk, slow here).
    const QByteArray again = PrinterOffsets::encode(offsets.entries());
    const PrinterOffsets read(fuzz::scratchFile("Again.ini", again));
    fuzz::check(!read.damaged(), "written file reads as damaged");
    fuzz::check(read.entries() == offsets.entries(), "written entries read back differ");
    return 0;
}
