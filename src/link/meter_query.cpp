// The meter's language and its single settings, asked one command at a time.
#include "link/link.h"
#include "link/port.h"
#include "readings/reply_layout.h"

const char *curr_lang;
unsigned char curr_lang_tag;

// The languages: tag letter (the list's hot key), name, the meter's digit.
static const struct { unsigned char tag; const char *name; unsigned char digit; } langs[] = {
    { 'E', "English   ", '0' },
    { 'S', "Spanish   ", '1' },
    { 'F', "French    ", '2' },
    { 'I', "Italian   ", '3' },
    { 'D', "Dutch     ", '4' },
    { 'P', "Portuguese", '5' },
    { 'W', "Swedish   ", '6' },
    { 'G', "German    ", '7' },
    { 'Y', "Symbolic  ", '8' },
};
static const char no_lang[] = "          ";

// The tag letter for the language a "DMSL?" reply names.
static unsigned char tag_of_reply(void)
{
    switch (msg_buff[REPLY_LANG]) {
    case '0': return 'Y';
    case 'D': return 'G';
    case 'E': return msg_buff[REPLY_LANG_2] == 'N' ? 'E' : 'S';
    case 'F': return 'F';
    case 'I': return 'I';
    case 'N': return 'D';
    case 'P': return 'P';
    case 'S': return 'W';
    default:  return '?';
    }
}

const char *lang_select(unsigned char tag)
{
    if (tag == '?') {
        xmit_str("DMSL?");
        if (xmit_stat == XMIT_OK) tag = tag_of_reply();
    }
    curr_lang = no_lang;
    curr_lang_tag = '0';
    for (const auto &l : langs)
        if (l.tag == tag) {
            curr_lang = l.name;
            curr_lang_tag = l.digit;
        }
    return curr_lang;
}

const char *param_select(unsigned char tag1, unsigned char tag2)
{
    static const char blanks[] = "      ";
    char cmd[6] = "DMS  ";
    cmd[3] = (char)tag1;
    cmd[4] = (char)tag2;
    xmit_stat = xmit_str(cmd);
    if (xmit_stat != XMIT_OK) return blanks;
    msg_buff[REPLY_VALUE_END] = 0;
    return (const char *)msg_buff + REPLY_VALUE;
}
