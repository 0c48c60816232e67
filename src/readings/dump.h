// dump.h - turning the meter's memory dump into the header and the reading table.
#pragma once

int  val_cksum(const char *val_str);  // 0 the line's checksum is right, 1 not
void proc_data(void);                 // dump_buff + msg_buff + pat_name -> header, table
void time_tag(const char *time_str, char date_format);   // -> rec_time
