# Stands in for the desktop's mail program in the mail client tests: xdg-email runs it with the
# mailto URI (through the MAILER variable), and it writes that URI to KESTROVA_MAILTO_RECORD.
printf '%s' "$1" > "$KESTROVA_MAILTO_RECORD"
