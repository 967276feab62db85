# Prints gdb's frames of the stopped thread, one per line: pc, kind, function, source file.
import gdb

kinds = {gdb.NORMAL_FRAME: "normal", gdb.INLINE_FRAME: "inline", gdb.TAILCALL_FRAME: "tailcall"}
frame = gdb.newest_frame()
while frame is not None:
    sal = frame.find_sal()
    source = sal.symtab.filename if sal.symtab else "-"
    print("FRAME %x %s %s %s" % (frame.pc(), kinds.get(frame.type(), "other"), frame.name() or "??", source))
    frame = frame.older()
