"""The peer of the streaming benchmark: Python's smtplib sends the same message (the report
as text, the file as a base64 attachment) to the same server, the usual way: the message
is built whole with the email package, then sent."""
import smtplib
import sys
from email.mime.application import MIMEApplication
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText


def main(host, port, path):
    message = MIMEMultipart()
    message["To"] = "<ops@example.test>"
    message["From"] = "Faultbox <ops@example.test>"
    message["Subject"] = "=?ISO-8859-1?Q?Bench?="
    message.attach(MIMEText("the report\r\n", "plain", "iso-8859-1"))
    with open(path, "rb") as f:
        part = MIMEApplication(f.read(), Name=path.rsplit("/", 1)[-1])
    part["Content-Disposition"] = 'attachment; filename="%s"' % path.rsplit("/", 1)[-1]
    message.attach(part)
    with smtplib.SMTP(host, int(port)) as smtp:
        smtp.send_message(message, "ops@example.test", ["ops@example.test"])


if __name__ == "__main__":
    main(*sys.argv[1:])
