// A CUPS queue through libcups: the printout is one raw job, so its bytes reach the
// printer unchanged; the status comes from the queue's printer-state and
// printer-state-reasons.
//
// The job is created at the first status read that finds the queue ready, so a queue
// that is stopped or unreachable when printing starts gets no job; the bytes go to the
// server in blocks as they gather and the job is closed by finish. Status requests
// and the job's data use two connections, since a connection that carries a document
// cannot take another request until the document ends.
#include "platform/printer/printer_int.h"

#include <cstring>
#include <cups/cups.h>

#include "platform/clock/clock.h"

const PrinterReason printer_reasons[] = {
    { "media-empty", PRN_NOPAPER, false },
    { "media-needed", PRN_NOPAPER, false },
    { "offline", PRN_TIMEOUT, true },
    { "timed-out", PRN_TIMEOUT, false },
};
const int printer_reason_count = (int)(sizeof printer_reasons / sizeof printer_reasons[0]);

static bool ends_with(const char *s, size_t len, const char *tail, size_t *base)
{
    size_t n = strlen(tail);
    if (len < n || memcmp(s + len - n, tail, n) != 0)
        return false;
    *base = len - n;
    return true;
}

// The bits of one keyword of `len` characters.
static unsigned char reason_bits(const char *kw, size_t len)
{
    size_t base = len;
    bool stated = false, error = true;   // a bare keyword is an error
    if (ends_with(kw, len, "-error", &base))
        stated = true;
    else if (ends_with(kw, len, "-warning", &base) || ends_with(kw, len, "-report", &base))
        error = false;
    for (int i = 0; i < printer_reason_count; i++) {
        const PrinterReason &r = printer_reasons[i];
        if (strlen(r.keyword) == base && memcmp(r.keyword, kw, base) == 0)
            return error || r.any_severity ? r.bits : 0;
    }
    // CUPS sets many bare keywords that are no fault ("connecting-to-device", "paused",
    // "cups-waiting-for-job-completed"), so only a stated error counts here.
    return stated ? PRN_IOERR : 0;
}

unsigned char cups_state_bits(int state, const char *reasons, bool accepting)
{
    unsigned char bits = 0;
    if (state == IPP_PSTATE_STOPPED)
        bits |= PRN_TIMEOUT;
    if (!accepting)
        bits |= PRN_IOERR;
    for (const char *p = reasons ? reasons : ""; *p;) {
        size_t len = strcspn(p, ",");
        bits |= reason_bits(p, len);
        p += len;
        if (*p == ',')
            p++;
    }
    return bits;
}

static char dest[PRN_QUEUE_MAX];         // the queue of this printout; "" when none
static http_t *status_http, *job_http;
static int job_id;
static bool doc_open;                    // the job's document is being sent
static bool job_failed;                  // the server refused the job or its data
static bool looked;
static uint64_t looked_us;
static unsigned char seen;
static unsigned char buf[4096];          // bytes not yet sent to the server
static int buf_len;

static http_t *connect_server(void)
{
    return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                        5000, nullptr);
}

bool cups_has_default(void)
{
    cups_dest_t *d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!d)
        return false;
    cupsFreeDests(1, d);
    return true;
}

// The name of the default destination into dest, or "" when there is none.
static void find_default(void)
{
    dest[0] = 0;
    cups_dest_t *d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!d)
        return;
    if (strlen(d->name) < sizeof dest)
        strcpy(dest, d->name);
    cupsFreeDests(1, d);
}

// One Get-Printer-Attributes request for the queue's state.
static unsigned char ask_queue(void)
{
    prn_lookups++;
    if (!status_http && !(status_http = connect_server()))
        return PRN_TIMEOUT;              // no server: as a printer switched off
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
                     ippPort(), "/printers/%s", dest);
    ipp_t *req = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char *const wanted[] = { "printer-state", "printer-state-reasons",
                                          "printer-is-accepting-jobs" };
    ippAddStrings(req, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3,
                  nullptr, wanted);
    ipp_t *resp = cupsDoRequest(status_http, req, "/");
    ipp_status_t st = cupsLastError();
    if (!resp) {
        httpClose(status_http);
        status_http = nullptr;
        return PRN_TIMEOUT;
    }
    unsigned char bits = PRN_IOERR;      // no such queue, or the server said no
    if (st <= IPP_STATUS_OK_CONFLICTING) {
        ipp_attribute_t *a = ippFindAttribute(resp, "printer-state", IPP_TAG_ENUM);
        int state = a ? ippGetInteger(a, 0) : IPP_PSTATE_IDLE;
        a = ippFindAttribute(resp, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
        bool accepting = a ? ippGetBoolean(a, 0) != 0 : true;
        char reasons[1024] = "";
        a = ippFindAttribute(resp, "printer-state-reasons", IPP_TAG_KEYWORD);
        for (int i = 0; a && i < ippGetCount(a); i++) {
            const char *r = ippGetString(a, i, nullptr);
            if (!r || strlen(reasons) + strlen(r) + 2 > sizeof reasons)
                break;
            if (reasons[0])
                strcat(reasons, ",");
            strcat(reasons, r);
        }
        bits = cups_state_bits(state, reasons, accepting);
    }
    ippDelete(resp);
    return bits;
}

// Creates the raw job and opens its document.
static bool open_job(void)
{
    if (!job_http && !(job_http = connect_server()))
        return false;
    job_id = cupsCreateJob(job_http, dest, "GLYMARK", 0, nullptr);
    if (job_id <= 0)
        return false;
    if (cupsStartDocument(job_http, dest, job_id, "printout", CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        cupsCancelJob2(job_http, dest, job_id, 0);
        job_id = 0;
        return false;
    }
    doc_open = true;
    return true;
}

static void send_block(void)
{
    if (doc_open && buf_len > 0 &&
        cupsWriteRequestData(job_http, (const char *)buf, (size_t)buf_len) !=
            HTTP_STATUS_CONTINUE)
        job_failed = true;
    buf_len = 0;
}

static unsigned char cups_status(void)
{
    uint64_t now = clock_us();
    if (looked && now - looked_us < PRN_LOOK_US)
        return seen;
    looked = true;
    looked_us = now;
    unsigned char bits = dest[0] ? ask_queue() : (unsigned char)PRN_TIMEOUT;   // none at all
    if (!bits && !doc_open && !job_failed && !open_job())
        bits = PRN_IOERR;
    if (job_failed)
        bits |= PRN_IOERR;
    seen = bits ? bits : (unsigned char)PRN_READY;
    return seen;
}

static void end_job(void)
{
    if (doc_open) {
        send_block();
        if (cupsFinishDocument(job_http, dest) > IPP_STATUS_OK_CONFLICTING)
            job_failed = true;
        doc_open = false;
    }
    buf_len = 0;
    job_id = 0;
}

static unsigned char cups_init(void)
{
    end_job();
    job_failed = false;
    looked = false;
    if (prn_queue[0])
        strcpy(dest, prn_queue);
    else
        find_default();
    return cups_status();
}

// Bytes put before the job exists (the opening line feed and carriage return) wait in
// the buffer for it; a full buffer without a job cannot happen, since every character
// after those two waits for a ready status, which opens the job.
static unsigned char cups_put(int ch)
{
    if (buf_len == (int)sizeof buf)
        send_block();
    buf[buf_len++] = (unsigned char)ch;
    return cups_status();
}

// A printout that never got a job (cancelled while the queue was not ready) leaves
// nothing behind; otherwise what was sent is printed.
static void cups_finish(void)
{
    end_job();
}

const PrinterOps printer_cups = { cups_init, cups_put, cups_status, cups_finish };
