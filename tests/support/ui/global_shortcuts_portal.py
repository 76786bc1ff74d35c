'''python3-dbusmock template: the desktop portal's GlobalShortcuts interface.

Sessions and requests are made at the paths the portal makes them (from the
caller's unique name and its tokens) and every request is answered at once
with a Response. The bound shortcuts' triggers are the preferred ones (or
"unassigned"); a test emits Activated and Deactivated through
org.freedesktop.DBus.Mock.EmitSignal. Parameter "response" (default 0) is the
answer to BindShortcuts: 1 is the user's cancel.
'''

import dbus

BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.GlobalShortcuts'
SYSTEM_BUS = False

REQUEST_IFACE = 'org.freedesktop.portal.Request'
SESSION_IFACE = 'org.freedesktop.portal.Session'


def load(mock, parameters):
    mock.bind_response = parameters.get('response', 0)
    mock.AddProperties(MAIN_IFACE, dbus.Dictionary({'version': dbus.UInt32(1)}, signature='sv'))


def _sender_element(sender):
    return str(sender)[1:].replace('.', '_')


def _respond(mock, sender, options, response, results):
    path = MAIN_OBJ + '/request/' + _sender_element(sender) + '/' + str(options['handle_token'])
    mock.EmitSignalDetailed(REQUEST_IFACE, 'Response', 'ua{sv}',
                            [dbus.UInt32(response), dbus.Dictionary(results, signature='sv')],
                            {'path': path, 'destination': sender})
    return dbus.ObjectPath(path)


@dbus.service.method(MAIN_IFACE, in_signature='a{sv}', out_signature='o', sender_keyword='sender')
def CreateSession(mock, options, sender=None):
    session = MAIN_OBJ + '/session/' + _sender_element(sender) + '/' + str(options['session_handle_token'])
    mock.AddObject(session, SESSION_IFACE, {}, [('Close', '', '', '')])
    return _respond(mock, sender, options, 0, {'session_handle': dbus.String(session)})


@dbus.service.method(MAIN_IFACE, in_signature='oa(sa{sv})sa{sv}', out_signature='o', sender_keyword='sender')
def BindShortcuts(mock, session, shortcuts, parent_window, options, sender=None):
    bound = [dbus.Struct((name, dbus.Dictionary({
        'description': properties['description'],
        'trigger_description': properties.get('preferred_trigger', 'unassigned')}, signature='sv')))
        for name, properties in shortcuts]
    return _respond(mock, sender, options, mock.bind_response,
                    {'shortcuts': dbus.Array(bound, signature='(sa{sv})')})
