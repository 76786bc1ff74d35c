#!/bin/sh
# Stands in for the local mail tool in the tests (linked as "sendmail" into a
# folder put first on PATH): records its arguments, one per line, and its
# standard input in $SW_SENDMAIL_LOG, then exits with $SW_SENDMAIL_STATUS.
for argument in "$@"; do printf '%s\n' "$argument"; done > "$SW_SENDMAIL_LOG/arguments"
cat > "$SW_SENDMAIL_LOG/input"
echo done > "$SW_SENDMAIL_LOG/finished"
exit "${SW_SENDMAIL_STATUS:-0}"
