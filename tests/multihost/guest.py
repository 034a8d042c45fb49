"""Runs inside the multihost guest as its init's one job: the kernel NFS server
in the guest's own network namespace, two "hosts" (network, UTS and mount
namespaces of their own, each with its own NFS client, rpcbind and statd) that
mount its export, and the door's runs on both at once. Prints a summary; its
last line says PASS or FAIL."""

import os
import pty
import re
import select
import shutil
import signal
import subprocess
import sys
import time
import traceback

import pyte

DOOR = "/opt/quintaro/quintarl"
DATA = "/opt/quintaro/data"
EXPORT = "/export"
MOUNT = "/mnt/store"
NFSD_THREADS = "8"
# Short server lease and grace, so that a restart costs seconds, not minutes.
LEASE = "10"
# Runs wait this long (milliseconds) for a lock another host holds, as a sysop
# whose nodes share an NFS folder would set it.
LOCK_WAIT = "60000"
WAIT = 240  # seconds for a screen; the guest is emulated and a grace may pass
HOSTS = {"hosta": "10.0.1", "hostb": "10.0.2"}
NODES = {"hosta": (1, 2, 3, 4), "hostb": (5, 6, 7, 8)}
SAME_NODE = 9
ROUNDS = 10
KILL_ROUNDS = {3: "hosta", 7: "hostb"}  # that host's runs are SIGKILLed as they save
RESTART_ROUNDS = (2, 5, 9)              # the server restarts while these rounds save
SAME_NODE_ROUNDS = 4
SAME_NODE_RESTART = 2
# Mount options beyond vers= (the host script's MULTIHOST_MOUNT_OPTIONS): the
# checks' own check, since local_lock=all must make them fail.
MOUNT_OPTIONS = open("/opt/quintaro/mount-options").read().strip() or "hard,local_lock=none"
LINES = 5          # lines of each message

MENU_TITLE = "Quintaro Main Selection Menu"
MENU_READY = "Use + and - to move"
DECISION = "Press < Q > To Goto Main Menu < R > To Start Over < S > Save To This Message!"
TAG_PROMPT = "Press < T > To Tag For Printer < M > For More Or < Q > To Quit!"
AFTER_TAG = "Press < M > For More Products Or < Q > To Return to Main Menu"
SAVE_FAILED = "Sorry, Your Message Could Not Be Saved!"
TAG_FAILED = "This Entry Was Not Tagged!"
WORDS = {1: "MODEM", 2: "FLOPPY", 3: "HARD", 4: "CD ROM", 5: "TAPE", 6: "CONTROLLER",
         7: "MODEM", 8: "FLOPPY", SAME_NODE: "TAPE"}
SAME_NODE_WORDS = {"hosta": "MODEM", "hostb": "TAPE"}
TAG_HEAD_FIRST = b"Products Available From Vorlane Services"
BAR = b"\xcd" * 21 + b"< Type End And Press Enter To Quit >" + b"\xcd" * 21
CLOCK = "2026-03-14T10:00:00*5"

faults = []
summary = []


def say(text):
    print("multihost: " + text, flush=True)


def run(*words, check=True, **kwargs):
    done = subprocess.run(list(words), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          **kwargs)
    if check and done.returncode != 0:
        raise RuntimeError("%s: exit %d: %s" % (" ".join(words), done.returncode,
                                                done.stdout.decode(errors="replace")))
    return done


class Host:
    """A machine of its own as NFS sees it: network, host name and mounts."""

    def __init__(self, name, net):
        self.name, self.net = name, net
        self.holder = subprocess.Popen(["/usr/bin/unshare", "--net", "--uts", "--mount",
                                        "--propagation", "private", "sleep", "100000"])
        # The namespaces are there once unshare has become sleep (busybox's).
        while os.readlink("/proc/%d/exe" % self.holder.pid) != "/bin/busybox":
            time.sleep(0.01)
        self.enter = ["/usr/bin/nsenter", "-t", str(self.holder.pid), "-n", "-u", "-m"]
        run("ip", "link", "add", name + "0", "type", "veth", "peer", "name", name + "1")
        run("ip", "link", "set", name + "1", "netns", str(self.holder.pid))
        run("ip", "addr", "add", net + ".1/24", "dev", name + "0")
        run("ip", "link", "set", name + "0", "up")
        for command in (["ip", "link", "set", "lo", "up"],
                        ["ip", "addr", "add", net + ".2/24", "dev", name + "1"],
                        ["ip", "link", "set", name + "1", "up"],
                        ["hostname", name],
                        ["mount", "-t", "tmpfs", "run", "/run"],
                        ["mkdir", "-p", "/run/rpcbind"],
                        ["mount", "-t", "tmpfs", "nfs", "/var/lib/nfs"],
                        ["mkdir", "-p", "/var/lib/nfs/sm", "/var/lib/nfs/sm.bak"],
                        ["rpcbind"], ["rpc.statd"]):
            self.do(*command)
        self.mounted = None

    def do(self, *words, check=True):
        return run(*(self.enter + list(words)), check=check)

    def mount(self, version):
        if self.mounted:
            self.do("umount", MOUNT)
        self.do("mount", "-t", "nfs", "-o", "vers=%s,%s" % (version, MOUNT_OPTIONS),
                "%s.1:%s" % (self.net, EXPORT), MOUNT)
        self.mounted = version


def start_server():
    run("ip", "link", "set", "lo", "up")
    run("mount", "-t", "nfsd", "nfsd", "/proc/fs/nfsd")
    run("mount", "-t", "tmpfs", "export", EXPORT)
    os.makedirs("/var/lib/nfs/sm", exist_ok=True)
    os.makedirs("/var/lib/nfs/sm.bak", exist_ok=True)
    os.makedirs("/var/lib/nfs/v4recovery", exist_ok=True)
    for name in ("etab", "rmtab"):
        open("/var/lib/nfs/" + name, "a").close()
    os.makedirs("/run/rpcbind", exist_ok=True)
    run("rpcbind")
    run("rpc.statd")
    with open("/etc/exports", "w") as f:
        f.write(EXPORT + " 10.0.0.0/16(rw,sync,no_subtree_check,no_root_squash,fsid=1)\n")
    run("exportfs", "-ra")
    run("rpc.mountd")
    start_nfsd()


def start_nfsd():
    for name in ("nfsv4leasetime", "nfsv4gracetime"):
        with open("/proc/fs/nfsd/" + name, "w") as f:
            f.write(LEASE)
    run("rpc.nfsd", NFSD_THREADS)


def restart_server():
    run("rpc.nfsd", "0")
    start_nfsd()


class Caller:
    """One door run: its caller's line is a pty the guest reads into a screen."""

    def __init__(self, host, folder, config, node):
        self.host, self.node = host, node
        self.screen = pyte.Screen(80, 25)
        self.stream = pyte.Stream(self.screen)
        master, slave = pty.openpty()
        self.fd = master
        self.closed = False
        # The folder as the host mounts it, so its name is looked up there.
        words = host.enter + ["/bin/sh", "-c", 'cd "$0" && exec "$@"', folder, DOOR, "--console", "none", "--com1", "stdio",
                              "--lock-wait", LOCK_WAIT, "--clock", CLOCK, config, "DOORSYS"]
        self.stderr = open("/tmp/door-%s-%d.err" % (host.name, node), "ab")
        self.process = subprocess.Popen(words, stdin=slave, stdout=slave, stderr=self.stderr,
                                        start_new_session=True)
        os.close(slave)

    def key(self, text):
        os.write(self.fd, text.encode("cp437"))

    def shows(self, text):
        return any(text in line for line in self.screen.display)

    def feed(self):
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            data = b""
        if not data:
            self.closed = True
            return
        # A CSI 2J homes the cursor on a BBS terminal.
        text = data.decode("cp437").replace("\x1b[2J", "\x1b[2J\x1b[H")
        self.stream.feed(text)

    def kill(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
        self.process.wait()
        if not self.closed:
            try:
                while select.select([self.fd], [], [], 0)[0] and not self.closed:
                    self.feed()
            except OSError:
                pass
        os.close(self.fd)
        self.stderr.close()

    def dump(self):
        self.stderr.flush()
        errors = open(self.stderr.name, "rb").read().decode("cp437")
        ended = self.process.poll()
        return "\n".join(["%2d|%s|" % (n + 1, line) for n, line in enumerate(self.screen.display)]
                         + ["exit status: %s" % ("running" if ended is None else ended),
                            "standard error: " + errors])


def pump(callers, timeout):
    fds = {c.fd: c for c in callers if not c.closed}
    if not fds:
        time.sleep(timeout)
        return
    for fd in select.select(list(fds), [], [], timeout)[0]:
        fds[fd].feed()


def wait_each(wanted, what):
    """Until each run shows its text (or one of a tuple of texts); the text
    each showed. A run that shows none in time is a fault."""
    deadline = time.monotonic() + WAIT
    seen = {}
    while True:
        for caller, texts in wanted.items():
            if caller in seen:
                continue
            for text in texts if isinstance(texts, tuple) else (texts,):
                if caller.shows(text):
                    seen[caller] = text
                    break
        missing = [c for c in wanted if c not in seen]
        if not missing:
            return seen
        ended = [c for c in missing if c.process.poll() is not None]
        if ended or time.monotonic() > deadline:
            missing = ended or missing
            caller = missing[0]
            raise RuntimeError("%s node %d: %r not shown within %ds (%s)\n%s" % (
                caller.host.name, caller.node, wanted[caller], WAIT, what, caller.dump()))
        pump(list(wanted), 0.05)


def text_line(node, round_, number):
    head = "NODE %d ROUND %d LINE %02d " % (node, round_, number)
    return head + "X" * (75 - len(head))


def drop_lines():
    data = open(os.path.join(DATA, "DOOR.SYS"), "rb").read()
    return data[:-2].split(b"\r\n")


def write_run_files(folder, name, node):
    """NAME.CFG naming NAME.SYS, a DOOR.SYS of a remote caller on the node."""
    config = open(os.path.join(DATA, "QUINTARO.CFG"), "rb").read().split(b"\r\n")
    config[0] = name.encode() + b".SYS"
    open(os.path.join(folder, name + ".CFG"), "wb").write(b"\r\n".join(config))
    lines = drop_lines()
    lines[0], lines[1], lines[3], lines[19] = b"COM1:", b"38400", str(node).encode(), b"GR"
    open(os.path.join(folder, name + ".SYS"), "wb").write(b"".join(l + b"\r\n" for l in lines))


def caller_name():
    return drop_lines()[9]


def tag_head(date=b"03-14-2026"):
    return [TAG_HEAD_FIRST, b"Post Office Box 2217", b"Fort Smith, AR 72902",
            b"Phone (501) 555-0163", b"Harlan W. Teague, Owner", b" ",
            b"This Information Sent To " + caller_name() + b", On " + date + b", From Quintaro.",
            b" "]


def tagged_entry(catalogue, word):
    """What tagging the first match of word appends: the match, a blank line,
    the entry's lines (two always, then up to "Simpre", at most 16), a blank."""
    lines = catalogue.split(b"\r\n")
    n = len(word)
    for at, line in enumerate(lines):
        if line[:n + 4][-n:].upper() == word.encode():
            break
    else:
        raise AssertionError("no match for %s" % word)
    entry = lines[at + 1:at + 3]
    for line in lines[at + 3:]:
        if line == b"Simpre" or len(entry) == 16:
            break
        entry.append(line)
    return [lines[at], b" "] + entry + [b" "]


def messages_of(data):
    """MESSAGE.TXT cut into its messages, each its list of lines; a fault for
    anything that is not a whole message."""
    if not data:
        return []
    if not data.endswith(b" \r\n \r\n"):
        raise AssertionError("MESSAGE.TXT does not end with a whole message: %r" % data[-200:])
    lines = data.split(b"\r\n")
    lines.pop()
    messages = []
    while lines:
        if lines[0] != b" " or b" " not in lines[1:]:
            raise AssertionError("not the start of a message: %r" % lines[:3])
        end = lines.index(b" ", 1) + 2
        messages.append(lines[:end])
        del lines[:end]
    return messages


def check_message(message):
    """(node, round) of a whole message; a fault for a message that is not whole."""
    match = re.fullmatch(rb"From : (.*), Calling (.*) Node +(\d+)", message[1])
    subject = re.search(rb"Message Subject : NODE (\d+) ROUND (\d+)$", message[2])
    if not match or not subject or int(match.group(3)) != int(subject.group(1)):
        raise AssertionError("a message's head is not whole: %r" % message[:3])
    node, round_ = int(subject.group(1)), int(subject.group(2))
    body = [text_line(node, round_, n).encode() for n in range(1, LINES + 1)]
    if message[3] != BAR or message[4] != b"Dear Dale," or message[5:5 + LINES] != body or message[5 + LINES:] != [b" ", b" "]:
        raise AssertionError("message of node %d round %d is not whole: %r" % (
            node, round_, message))
    return node, round_


def check_tag_file(path, catalogue, words, least, most):
    """The head once, then only whole entries of the words, between least and
    most of them; the number of entries."""
    data = open(path, "rb").read() if os.path.exists(path) else b""
    if not data:
        if least:
            raise AssertionError("%s: no entries, %d confirmed" % (path, least))
        return 0
    if not data.endswith(b"\r\n"):
        raise AssertionError("%s does not end with a whole line: %r" % (path, data[-200:]))
    lines = data[:-2].split(b"\r\n")
    head = tag_head()
    if lines[:8] != head or lines.count(TAG_HEAD_FIRST) != 1:
        raise AssertionError("%s: the head is not there once: %r" % (path, lines[:9]))
    rest, count = lines[8:], 0
    entries = [tagged_entry(catalogue, word) for word in words]
    while rest:
        for entry in entries:
            if rest[:len(entry)] == entry:
                del rest[:len(entry)]
                count += 1
                break
        else:
            raise AssertionError("%s: not a whole entry: %r" % (path, rest[:4]))
    if not least <= count <= most:
        raise AssertionError("%s: %d entries, %d confirmed, %d tried" % (path, count, least, most))
    return count


def messaging(node, round_):
    return node % 2 == round_ % 2


def drive_to_release(callers, round_, words):
    wait_each({c: MENU_READY for c in callers}, "main menu")
    for c in callers:
        c.key("4" if messaging(c.node, round_) else "3")
    wait_each({c: "Please Enter Subject" if messaging(c.node, round_) else
               "Please Enter Selection:" for c in callers}, "subject or search")
    for c in callers:
        c.key("node %d round %d\r" % (c.node, round_) if messaging(c.node, round_)
              else words[c].lower() + "\r")
    writers = [c for c in callers if messaging(c.node, round_)]
    wait_each({c: "1>" for c in writers}, "message lines")
    for c in writers:
        for n in range(1, LINES + 1):
            c.key(text_line(c.node, round_, n) + "\r")
        c.key("end\r")
    wait_each({c: DECISION if messaging(c.node, round_) else TAG_PROMPT for c in callers},
              "save or tag")


def release(callers, round_, killed=(), restart=False):
    """All save at once; the killed runs are SIGKILLed right after their key
    and the server restarts meanwhile when asked. The runs whose save was
    confirmed, and those whose save failed on their screen."""
    for c in callers:
        c.key("s" if messaging(c.node, round_) else "t\r")
    # Each a moment later than the last, so some die before their write, some
    # in it and some after it.
    for n, c in enumerate(killed):
        time.sleep(0.1 * n)
        c.kill()
    if restart:
        restart_server()
    living = [c for c in callers if c not in killed]
    seen = wait_each({c: (MENU_TITLE, SAVE_FAILED) if messaging(c.node, round_) else AFTER_TAG
                      for c in living}, "saved")
    # A tag that failed says so above the prompt that follows it either way.
    failed = [c for c, text in seen.items() if text == SAVE_FAILED or c.shows(TAG_FAILED)]
    for c in living:
        if not messaging(c.node, round_):
            c.key("q")
        elif c in failed:
            c.key("\r")
    return [c for c in living if c not in failed], failed


def locks_span_hosts(hosts, folder):
    """A record lock taken on one host is seen from the other."""
    probe = ("import fcntl, os, sys\n"
             "fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT)\n"
             "fcntl.lockf(fd, fcntl.LOCK_EX)\n"
             "print('held', flush=True)\n"
             "sys.stdin.readline()\n")
    path = os.path.join(folder, "LOCKPROBE")
    holder = subprocess.Popen(hosts[0].enter + ["python3", "-c", probe, path],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    if holder.stdout.readline() != b"held\n":
        raise RuntimeError("the lock probe did not take its lock")
    tried = hosts[1].do("python3", "-c", "import fcntl, os, sys\n"
                        "fd = os.open(sys.argv[1], os.O_RDWR)\n"
                        "try:\n    fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)\n"
                        "except OSError:\n    sys.exit(3)\n", path, check=False)
    holder.stdin.close()
    holder.wait()
    return tried.returncode == 3


def report_door_log(folder):
    """What the runs logged (a save that failed and why), for the summary; the
    tag files that new runs removed after the killed ones are only counted."""
    path = os.path.join(folder, "QUINTARO.LOG")
    lines = open(path, "rb").read().decode("cp437").splitlines() if os.path.exists(path) else []
    removed = [line for line in lines if "Tag file of an earlier run removed" in line]
    if removed:
        summary.append("  door log: %d tag files of killed runs removed by the next run on "
                       "their node" % len(removed))
    for line in lines:
        if line not in removed:
            summary.append("  door log: " + line)


def phase(hosts, version):
    """Eight runs, four a host, ROUNDS rounds of messages and tags at once."""
    for host in hosts:
        host.mount(version)
    name = "store-v" + version
    shutil.copytree(DATA, os.path.join(EXPORT, name))
    server_folder = os.path.join(EXPORT, name)
    folder = os.path.join(MOUNT, name)
    spanning = locks_span_hosts(hosts, folder)
    if not spanning:
        faults.append("v%s: a lock on one host was not seen from the other" % version)
    for host in hosts:
        for node in NODES[host.name]:
            write_run_files(server_folder, "NODE%d" % node, node)
    runs = {}

    def start(host, node):
        runs[node] = Caller(host, folder, "NODE%d.CFG" % node, node)

    for host in hosts:
        for node in NODES[host.name]:
            start(host, node)
    confirmed_messages, tried_messages = set(), set()
    tags_confirmed = {node: 0 for node in runs}
    tags_tried = {node: 0 for node in runs}
    failed_saves = killed_runs = 0
    for round_ in range(1, ROUNDS + 1):
        callers = list(runs.values())
        words = {c: WORDS[c.node] for c in callers}
        drive_to_release(callers, round_, words)
        killed = [c for c in callers if c.host.name == KILL_ROUNDS.get(round_)]
        for c in callers:
            if messaging(c.node, round_):
                tried_messages.add((c.node, round_))
            else:
                tags_tried[c.node] += 1
        done, failed = release(callers, round_, killed, restart=round_ in RESTART_ROUNDS)
        failed_saves += len(failed)
        killed_runs += len(killed)
        for c in done:
            if messaging(c.node, round_):
                confirmed_messages.add((c.node, round_))
            else:
                tags_confirmed[c.node] += 1
        for c in killed:
            # A new run on the node removes what the killed run left.
            wait_each({c2: MENU_READY for c2 in done}, "menu after the kill")
            tag_path = os.path.join(server_folder, "Quintar%d.TXT" % c.node)
            check_tag_file(tag_path, open(os.path.join(DATA, "QUINTARO.DAT"), "rb").read(),
                           [WORDS[c.node]], tags_confirmed[c.node], tags_tried[c.node])
            start(c.host, c.node)
            tags_confirmed[c.node] = tags_tried[c.node] = 0
    callers = list(runs.values())
    wait_each({c: MENU_READY for c in callers}, "main menu at the end")
    for c in callers:
        c.kill()

    catalogue = open(os.path.join(DATA, "QUINTARO.DAT"), "rb").read()
    messages = messages_of(open(os.path.join(server_folder, "MESSAGE.TXT"), "rb").read())
    found = [check_message(m) for m in messages]
    if len(found) != len(set(found)):
        raise AssertionError("a message is there twice: %r" % found)
    if not confirmed_messages <= set(found) <= tried_messages:
        raise AssertionError("messages: confirmed %r, found %r" % (
            sorted(confirmed_messages - set(found)), sorted(found)))
    entries = 0
    for node in runs:
        entries += check_tag_file(os.path.join(server_folder, "Quintar%d.TXT" % node), catalogue,
                                  [WORDS[node]], tags_confirmed[node], tags_tried[node])
    summary.append("v%s: 8 runs (4 a host), %d rounds: %d messages whole (%d confirmed, %d "
                   "tried), %d tag entries whole in %d tag files, 0 partial; %d runs SIGKILLed "
                   "as they saved, %d saves failed on screen, server restarted %d times; a lock "
                   "taken on one host %s the other" % (
                       version, ROUNDS, len(found), len(confirmed_messages), len(tried_messages),
                       entries, len(runs), killed_runs, failed_saves, len(RESTART_ROUNDS),
                       "holds off" if spanning else "DOES NOT hold off"))
    report_door_log(server_folder)


def same_node(hosts, version):
    """The same node number on both hosts: both tag into one file at once."""
    name = "same-v" + version
    shutil.copytree(DATA, os.path.join(EXPORT, name))
    server_folder = os.path.join(EXPORT, name)
    folder = os.path.join(MOUNT, name)
    callers = []
    for host in hosts:
        write_run_files(server_folder, "SAME" + host.name[-1].upper(), SAME_NODE)
    for host in hosts:
        callers.append(Caller(host, folder, "SAME%s.CFG" % host.name[-1].upper(), SAME_NODE))
        # One start after the other: each start removes an earlier run's tag file.
        wait_each({callers[-1]: MENU_READY}, "main menu")
    words = {c: SAME_NODE_WORDS[c.host.name] for c in callers}
    tried = confirmed = failed_tags = 0
    for round_ in range(1, SAME_NODE_ROUNDS + 1):
        wait_each({c: MENU_READY for c in callers}, "main menu")
        for c in callers:
            c.key("3")
        wait_each({c: "Please Enter Selection:" for c in callers}, "search")
        for c in callers:
            c.key(words[c].lower() + "\r")
        wait_each({c: TAG_PROMPT for c in callers}, "tag")
        for c in callers:
            c.key("t\r")
        tried += len(callers)
        if round_ == SAME_NODE_RESTART:
            restart_server()
        wait_each({c: AFTER_TAG for c in callers}, "tagged")
        failed = [c for c in callers if c.shows(TAG_FAILED)]
        failed_tags += len(failed)
        confirmed += len(callers) - len(failed)
        for c in callers:
            c.key("q")
    wait_each({c: MENU_READY for c in callers}, "main menu at the end")
    for c in callers:
        c.kill()
    catalogue = open(os.path.join(DATA, "QUINTARO.DAT"), "rb").read()
    count = check_tag_file(os.path.join(server_folder, "Quintar%d.TXT" % SAME_NODE), catalogue,
                           list(SAME_NODE_WORDS.values()), confirmed, tried)
    summary.append("v%s: node %d on both hosts, %d rounds of tags at once: the head once, "
                   "%d entries whole (%d confirmed, %d tried), %d tags failed on screen, "
                   "server restarted once" % (version, SAME_NODE, SAME_NODE_ROUNDS, count,
                                              confirmed, tried, failed_tags))
    report_door_log(server_folder)


def main():
    started = time.monotonic()
    for module in ("veth", "lockd nlm_grace_period=10", "nfsd", "nfs", "nfsv3", "nfsv4"):
        run("modprobe", *module.split())
    start_server()
    hosts = [Host(name, net) for name, net in HOSTS.items()]
    os.makedirs(MOUNT, exist_ok=True)
    for version in ("3", "4.2"):
        try:
            phase(hosts, version)
            same_node(hosts, version)
        except Exception as error:  # a fault of this phase; the next still runs
            faults.append("v%s: %s" % (version, error))
            traceback.print_exc()
    say("summary (%.0f s in the guest):" % (time.monotonic() - started))
    for line in summary:
        say("  " + line)
    for fault in faults:
        say("  FAULT " + fault)
    say("PASS" if not faults else "FAIL")


if __name__ == "__main__":
    try:
        main()
    except Exception:
        traceback.print_exc()
        say("FAIL")
    sys.stdout.flush()
