"""Storage that stops answering, as a stalled network share does: a FUSE file system (spoken
straight over /dev/fuse, as root) whose folder can be listed but whose every name, once asked
for, is never answered. A program that reads a file there hangs in the kernel's uninterruptible
wait, where no signal reaches it, until the share is ended: then every waiting request fails.

    python3 stalled_share.py FOLDER    mounts the share on FOLDER, says "ready", serves until killed
"""

import ctypes
import errno
import os
import struct
import sys

LOOKUP, FORGET, GETATTR, INIT, INTERRUPT, BATCH_FORGET = 1, 2, 3, 26, 36, 42
IN_HEADER = struct.Struct("=IIQQIIII")  # len, opcode, unique, nodeid, uid, gid, pid, padding
OUT_HEADER = struct.Struct("=IiQ")  # len, error, unique
ROOT = 1


def reply(device, unique, payload=b"", error=0):
    os.write(device, OUT_HEADER.pack(OUT_HEADER.size + len(payload), -error, unique) + payload)


def init_reply(major):
    # major, minor, max_readahead, flags, max_background, congestion_threshold, max_write,
    # time_gran, max_pages, map_alignment, flags2, 7 unused
    return struct.pack("=IIIIHHIIHHI7I", major, 31, 0, 0, 16, 12, 65536, 1, 16, 0, 0,
                       *[0] * 7)


def root_attributes():
    # attr_valid, attr_valid_nsec, dummy, then the attributes: ino, size, blocks, atime, mtime,
    # ctime, their nanoseconds, mode, nlink, uid, gid, rdev, blksize, flags
    return struct.pack("=QII", 1, 0, 0) + struct.pack(
        "=QQQQQQIIIIIIIIII", ROOT, 0, 0, 0, 0, 0, 0, 0, 0, 0o40755, 2, 0, 0, 0, 4096, 0)


def serve(device):
    held = []  # requests never answered, kept so that nothing answers them by accident
    while True:
        try:
            request = os.read(device, 1 << 20)
        except OSError as error:
            if error.errno in (errno.EINTR, errno.ENOENT):
                continue  # a request that was taken back before it was read
            raise
        _, opcode, unique, node, *_ = IN_HEADER.unpack_from(request)
        if opcode == INIT:
            major, = struct.unpack_from("=I", request, IN_HEADER.size)
            reply(device, unique, init_reply(major))
        elif opcode == GETATTR and node == ROOT:
            reply(device, unique, root_attributes())
        elif opcode == LOOKUP:
            held.append(unique)
        elif opcode in (FORGET, BATCH_FORGET, INTERRUPT):
            pass  # these take no answer; an interrupted lookup stays unanswered
        else:
            reply(device, unique, error=errno.ENOSYS)


def main(folder):
    device = os.open("/dev/fuse", os.O_RDWR)
    libc = ctypes.CDLL(None, use_errno=True)
    options = f"fd={device},rootmode=40000,user_id=0,group_id=0,allow_other".encode()
    ms_nosuid, ms_nodev = 2, 4
    if libc.mount(b"chengling-stalled", os.fsencode(folder), b"fuse", ms_nosuid | ms_nodev,
                  options) != 0:
        error = ctypes.get_errno()
        sys.exit(f"cannot mount the stalled share on {folder}: {os.strerror(error)}")
    print("ready", flush=True)
    serve(device)


if __name__ == "__main__":
    main(sys.argv[1])
